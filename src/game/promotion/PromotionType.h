#pragma once
// What a promotion area shows: the featured game (Static) or a rotation through every game (Dynamic).

#include <utility>

namespace engine {
template <class E>
struct EnumNames;
}

namespace game {
enum class PromotionType { Static = 0, Dynamic = 1 };
}

template <>
struct engine::EnumNames<game::PromotionType> {
  static constexpr std::pair<game::PromotionType, const char*> values[] = {{game::PromotionType::Static, "Static"},
                                                                          {game::PromotionType::Dynamic, "Dynamic"}};
};
