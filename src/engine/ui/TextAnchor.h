#pragma once
// Where a block sits in its rectangle: text alignment and layout groups' child alignment. The names
// are visible wherever the enum is, so every data file reads them the same way.

#include <utility>

namespace engine {
template <class E>
struct EnumNames;
}

namespace engine::ui {
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
}

template <>
struct engine::EnumNames<engine::ui::TextAnchor> {
  using A = engine::ui::TextAnchor;
  static constexpr std::pair<A, const char*> values[] = {
      {A::UpperLeft, "UpperLeft"},     {A::UpperCenter, "UpperCenter"},   {A::UpperRight, "UpperRight"},
      {A::MiddleLeft, "MiddleLeft"},   {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
      {A::LowerLeft, "LowerLeft"},     {A::LowerCenter, "LowerCenter"},   {A::LowerRight, "LowerRight"}};
};
