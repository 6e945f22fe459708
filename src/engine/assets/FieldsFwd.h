#pragma once
// Forward declaration for class headers: a type that can be loaded from data declares
//   static void Reflect(engine::Fields<MyType>& f);
// and defines it in its .cpp (which includes engine/assets/Serialize.h):
//   void MyType::Reflect(engine::Fields<MyType>& f) { f("Speed", &MyType::Speed)("Target", &MyType::Target); }

namespace engine {
template <class T>
class Fields;
}
