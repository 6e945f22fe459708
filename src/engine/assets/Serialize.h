/*
 * Turns typed C++ values into JSON and back, and copies them between instances. Each Serializer
 * specialisation supplies static Read, Write and Copy; the compiler picks one by type, and
 * containers and records recurse into the Serializer of their elements or members. A type's
 * Reflect() fills a Fields<T> with type-erased entries, which FieldsOf builds once and the record
 * Serializer walks. The contexts travel down the recursion: ReadContext with the error position
 * and the resolver, WriteContext with the naming of references, CloneContext with the map from
 * originals to clones. A failed check throws from ReadContext::Fail, so the code after it relies
 * on the check having passed.
 */
#pragma once
// Reading, writing and copying the serialised fields of components, settings resources and nested
// records. Include this in the .cpp that defines a type's Reflect(); class headers only need
// FieldsFwd.h.
//
// JSON forms accepted:
//   numbers, booleans, strings; enums by name (when EnumNames<E> lists them) or by number;
//   vectors [x, y(, z(, w))]; rotations [ex, ey, ez] in Euler degrees or [x, y, z, w];
//   colours [r, g, b(, a)] or "#rrggbb(aa)"; curves [[time, value(, inTangent, outTangent)], ...];
//   layer masks as a number or a list of layer names; nested records as objects (missing fields keep
//   their values); lists as arrays;
//   references {"ref": "Root/Child"} (an object of the same file, by path; "index": n picks the n-th
//   component of the type), {"prefab": "cars/hatchback"} (a template), {"resource": "Settings"};
//   assets (meshes, materials, sounds) as a path string or an inline description object.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/assets/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

using Json = nlohmann::json;

/// A data file that cannot be used. The message names the file, the object path and the field.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a reader needs from the loader around it.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  /// An object of the file being read, by its path of names ("Root/Child").
  virtual GameObject* ResolvePath(std::string_view path, std::string& error) = 0;
  /// The root of a template (prefab) by its path below assets/prefabs, without ".json".
  virtual GameObject* Template(std::string_view path, std::string& error) = 0;
  /// A settings resource by name.
  virtual Object* Resource(std::string_view name, std::string& error) = 0;
  /// An asset of the given type from a path string or an inline description.
  virtual std::shared_ptr<Asset> LoadAsset(std::type_index type, const Json& desc, std::string& error) = 0;
};

// One instance is passed by reference through a whole read, so the field path works as a stack:
// nested readers push on the way in and pop on the way out.
class ReadContext {
 public:
  std::string file;
  std::string objectPath;
  // Must be set before a non-null reference or asset is read, because those Serializers call
  // through it directly. Numbers, strings and plain records never touch it.
  RefResolver* resolver = nullptr;

  /// Throws a LoadError naming the file, object path and field path.
  [[noreturn]] void Fail(const std::string& message) const;
  std::string Where() const;

  void PushField(std::string name) { fieldPath_.push_back(std::move(name)); }
  // Needs an earlier PushField to match, since pop_back on an empty vector is undefined.
  // FieldScope keeps the two paired.
  void PopField() { fieldPath_.pop_back(); }

 private:
  // Outermost name first. Reading element 2 of a list field "points" holds "points", "[2]" while
  // that element is read.
  std::vector<std::string> fieldPath_;
};

/// RAII push of a field name onto a ReadContext.
class FieldScope {
 public:
  FieldScope(ReadContext& ctx, std::string name) : ctx_(ctx) { ctx_.PushField(std::move(name)); }
  // Runs during stack unwinding too, so the path is balanced again for a caller that catches a
  // LoadError and reads on with the same context.
  ~FieldScope() { ctx_.PopField(); }
  // A copy would pop the same name a second time.
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  ReadContext& ctx_;
};

// Handed down unchanged through a write; of the Serializers here, only the one for Ref<T> calls
// it.
class WriteContext {
 public:
  virtual ~WriteContext() = default;
  /// JSON for a reference to `target` (null when it cannot be named).
  virtual Json RefToJson(const Object* target) const = 0;
};

/// Maps originals to their clones while a tree is copied; references into the tree are remapped.
class CloneContext {
 public:
  // An original must be entered before fields that refer to it are copied. Remap gives back the
  // original for anything not in the map, so a reference copied too early would keep pointing into
  // the source tree.
  std::unordered_map<const Object*, Object*> map;
  // Objects outside the copied tree come back unchanged, and Serializer<Ref<T>>::Copy takes an
  // unchanged pointer to mean just that.
  Object* Remap(Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};

// Declared without a body, so an enum without a specialisation does not satisfy NamedEnum and is
// read and written by number only. The specialisation must be visible before the Serializer for
// that enum is first used.
template <class E>
struct EnumNames;  // specialise with: static constexpr std::pair<E, const char*> values[] = {...};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::values; };

// An inherited Reflect that takes Fields<Base>& does not satisfy this for the derived class,
// because Fields<Derived> is an unrelated type. Such a class needs its own Reflect, which can call
// Inherit<Base>().
template <class T>
concept Reflectable = requires(Fields<T>& f) { T::Reflect(f); };

// There is no general definition, so a field of an unsupported type fails to compile instead of
// being skipped. Enable is the slot for the enable_if conditions of the integer, enum and asset
// specialisations.
template <class T, class Enable = void>
struct Serializer;

namespace detail {
const char* JsonTypeName(const Json& j);
float ReadFloat(const Json& j, ReadContext& ctx);
// Accepts minCount to N numbers and leaves the rest at 0. With N = 4 and minCount = 3, [1, 2, 3]
// gives {1, 2, 3, 0}, so a caller that wants another default for the last element has to look at
// j.size() itself.
template <int N>
std::array<float, N> ReadFloats(const Json& j, ReadContext& ctx, int minCount = N) {
  if (!j.is_array()) ctx.Fail(fmt::format("expected an array of {} numbers, got {}", N, JsonTypeName(j)));
  if (static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
    ctx.Fail(fmt::format("expected {} numbers, got {}", N, j.size()));
  std::array<float, N> out{};
  for (size_t i = 0; i < j.size(); ++i) out[i] = ReadFloat(j[i], ctx);
  return out;
}
}  // namespace detail

// ---- scalars ---------------------------------------------------------------------------------------

template <>
struct Serializer<float> {
  static void Read(float& v, const Json& j, ReadContext& ctx) { v = detail::ReadFloat(j, ctx); }
  static void Write(const float& v, Json& j, const WriteContext&) { j = v; }
  static void Copy(const float& s, float& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<double> {
  static void Read(double& v, const Json& j, ReadContext& ctx) { v = detail::ReadFloat(j, ctx); }
  static void Write(const double& v, Json& j, const WriteContext&) { j = v; }
  static void Copy(const double& s, double& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<bool> {
  static void Read(bool& v, const Json& j, ReadContext& ctx);
  static void Write(const bool& v, Json& j, const WriteContext&) { j = v; }
  static void Copy(const bool& s, bool& d, const CloneContext&) { d = s; }
};
template <class I>
struct Serializer<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static void Read(I& v, const Json& j, ReadContext& ctx) {
    // A float that holds a whole number is accepted: 3.0 reads as 3, while 3.5 is cut to 3, no
    // longer equals itself and fails.
    if (!j.is_number_integer() && !(j.is_number_float() && j.get<double>() == static_cast<double>(j.get<int64_t>())))
      ctx.Fail(fmt::format("expected a whole number, got {}", detail::JsonTypeName(j)));
    int64_t x = j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>();
    // The upper bound is compared as unsigned so that the maximum of uint64_t does not turn
    // negative, and the x > 0 test keeps negative values out of that comparison, where they would
    // look huge. For uint8_t, 255 passes, while 256 and -1 fail.
    if (x < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        (x > 0 && static_cast<uint64_t>(x) > static_cast<uint64_t>(std::numeric_limits<I>::max())))
      ctx.Fail(fmt::format("{} is out of range", x));
    v = static_cast<I>(x);
  }
  static void Write(const I& v, Json& j, const WriteContext&) { j = v; }
  static void Copy(const I& s, I& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<std::string> {
  static void Read(std::string& v, const Json& j, ReadContext& ctx);
  static void Write(const std::string& v, Json& j, const WriteContext&) { j = v; }
  static void Copy(const std::string& s, std::string& d, const CloneContext&) { d = s; }
};

template <class E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(E& v, const Json& j, ReadContext& ctx) {
    // A number is cast as it stands, without a look at EnumNames, so it also works for enums that
    // have no names.
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int64_t>());
      return;
    }
    // For an enum without names this block is not compiled, as there is no table to search, and a
    // string ends in the failure at the bottom.
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The comparison is exact, including case. For AudioRolloffMode, "linear" fails with a
        // message that lists "Logarithmic, Linear".
        for (const auto& [value, name] : EnumNames<E>::values)
          if (s == name) {
            v = value;
            return;
          }
        std::string names;
        for (const auto& [value, name] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
        ctx.Fail(fmt::format("unknown value \"{}\" (expected one of: {})", s, names));
      }
    }
    ctx.Fail(fmt::format("expected an enumeration value, got {}", detail::JsonTypeName(j)));
  }
  static void Write(const E& v, Json& j, const WriteContext&) {
    if constexpr (NamedEnum<E>) {
      // If two names share a value, the first in the table is written.
      for (const auto& [value, name] : EnumNames<E>::values)
        if (value == v) {
          j = name;
          return;
        }
    }
    // A value without a name is written as its number, which Read accepts, so it survives a round
    // trip.
    j = static_cast<int64_t>(v);
  }
  static void Copy(const E& s, E& d, const CloneContext&) { d = s; }
};

// ---- math -------------------------------------------------------------------------------------------

template <>
struct Serializer<Vector2> {
  static void Read(Vector2& v, const Json& j, ReadContext& ctx) {
    auto a = detail::ReadFloats<2>(j, ctx);
    v = {a[0], a[1]};
  }
  static void Write(const Vector2& v, Json& j, const WriteContext&) { j = Json::array({v.x, v.y}); }
  static void Copy(const Vector2& s, Vector2& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<Vector3> {
  static void Read(Vector3& v, const Json& j, ReadContext& ctx) {
    auto a = detail::ReadFloats<3>(j, ctx);
    v = {a[0], a[1], a[2]};
  }
  static void Write(const Vector3& v, Json& j, const WriteContext&) { j = Json::array({v.x, v.y, v.z}); }
  static void Copy(const Vector3& s, Vector3& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<Vector4> {
  static void Read(Vector4& v, const Json& j, ReadContext& ctx) {
    auto a = detail::ReadFloats<4>(j, ctx);
    v = {a[0], a[1], a[2], a[3]};
  }
  static void Write(const Vector4& v, Json& j, const WriteContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
  static void Copy(const Vector4& s, Vector4& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<Quaternion> {
  static void Read(Quaternion& q, const Json& j, ReadContext& ctx);
  static void Write(const Quaternion& q, Json& j, const WriteContext&);
  static void Copy(const Quaternion& s, Quaternion& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<Color> {
  static void Read(Color& c, const Json& j, ReadContext& ctx);
  static void Write(const Color& c, Json& j, const WriteContext&) { j = Json::array({c.r, c.g, c.b, c.a}); }
  static void Copy(const Color& s, Color& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<AnimationCurve> {
  static void Read(AnimationCurve& c, const Json& j, ReadContext& ctx);
  static void Write(const AnimationCurve& c, Json& j, const WriteContext&);
  static void Copy(const AnimationCurve& s, AnimationCurve& d, const CloneContext&) { d = s; }
};
template <>
struct Serializer<LayerMask> {
  static void Read(LayerMask& m, const Json& j, ReadContext& ctx);
  // A mask that was read from layer names is written as a number all the same.
  static void Write(const LayerMask& m, Json& j, const WriteContext&) { j = m.value; }
  static void Copy(const LayerMask& s, LayerMask& d, const CloneContext&) { d = s; }
};

// ---- containers --------------------------------------------------------------------------------

template <class T>
struct Serializer<std::vector<T>> {
  static void Read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail(fmt::format("expected an array, got {}", detail::JsonTypeName(j)));
    // Elements are read into a fresh vector and moved into v at the end. A failing element
    // therefore leaves v as it was, and a successful read replaces the old list instead of merging
    // with it. T must be default-constructible.
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldScope scope(ctx, fmt::format("[{}]", i));
      Serializer<T>::Read(out[i], j[i], ctx);
    }
    v = std::move(out);
  }
  static void Write(const std::vector<T>& v, Json& j, const WriteContext& ctx) {
    j = Json::array();
    for (const auto& e : v) {
      Json item;
      Serializer<T>::Write(e, item, ctx);
      j.push_back(std::move(item));
    }
  }
  static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneContext& ctx) {
    // Elements already in d are kept and copied into, not rebuilt. For records this means that
    // members not listed in Reflect() keep the value they had in d.
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Serializer<T>::Copy(s[i], d[i], ctx);
  }
};

template <class T, size_t N>
struct Serializer<std::array<T, N>> {
  static void Read(std::array<T, N>& v, const Json& j, ReadContext& ctx) {
    // The length is fixed by the type, so shorter and longer lists are both refused.
    if (!j.is_array() || j.size() != N) ctx.Fail(fmt::format("expected an array of {} items", N));
    for (size_t i = 0; i < N; ++i) {
      FieldScope scope(ctx, fmt::format("[{}]", i));
      // Reads in place, unlike the vector version: record elements keep the fields the JSON leaves
      // out, and items before a failing one are already changed.
      Serializer<T>::Read(v[i], j[i], ctx);
    }
  }
  static void Write(const std::array<T, N>& v, Json& j, const WriteContext& ctx) {
    j = Json::array();
    for (const auto& e : v) {
      Json item;
      Serializer<T>::Write(e, item, ctx);
      j.push_back(std::move(item));
    }
  }
  static void Copy(const std::array<T, N>& s, std::array<T, N>& d, const CloneContext& ctx) {
    for (size_t i = 0; i < N; ++i) Serializer<T>::Copy(s[i], d[i], ctx);
  }
};

template <class T>
struct Serializer<std::optional<T>> {
  static void Read(std::optional<T>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    // Starts from a new T, not from the current content of v, so fields missing from a nested
    // record get T's defaults. v is replaced only after the read has succeeded.
    T value{};
    Serializer<T>::Read(value, j, ctx);
    v = std::move(value);
  }
  static void Write(const std::optional<T>& v, Json& j, const WriteContext& ctx) {
    if (!v) j = nullptr;
    else Serializer<T>::Write(*v, j, ctx);
  }
  static void Copy(const std::optional<T>& s, std::optional<T>& d, const CloneContext& ctx) {
    if (!s) {
      d.reset();
      return;
    }
    // Serializer<T>::Copy needs an existing destination, so an empty one is filled with a default
    // value first; a present one is copied into.
    if (!d) d.emplace();
    Serializer<T>::Copy(*s, *d, ctx);
  }
};

// ---- references ---------------------------------------------------------------------------------

namespace detail {
/// The T on an object: the object itself, its Transform, or the index-th component of type T.
template <class T>
T* PickOn(GameObject* go, int index) {
  if (!go) return nullptr;
  // The branches are chosen at compile time, and index has no effect for GameObject and Transform.
  if constexpr (std::is_same_v<T, GameObject>) return go;
  else if constexpr (std::is_same_v<T, Transform>) return &go->transform();
  else {
    auto all = go->GetComponents<T>();
    // With two components of type T, index 1 gives the second, while 2 and -1 give null, which the
    // caller reports as a missing component.
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(index)];
  }
}
// T may be an interface that does not derive from Object. The dynamic_cast then goes across to the
// Object part of the same instance, which requires T to be polymorphic, and gives null if there is
// no such part.
template <class T>
Object* OwnerOf(T* p) {
  if constexpr (std::is_base_of_v<Object, T>) return p;
  else return dynamic_cast<Object*>(p);
}
std::string RefKind(const Json& j);
}  // namespace detail

template <class T>
struct Serializer<Ref<T>> {
  static void Read(Ref<T>& r, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      r.reset();
      return;
    }
    if (!j.is_object()) ctx.Fail(fmt::format("expected a reference object or null, got {}", detail::JsonTypeName(j)));
    // The lookups by key below are made on a const Json, where operator[] requires the key to
    // exist, so a kind must only be reported for an object that has its key.
    std::string kind = detail::RefKind(j);
    std::string error;
    if (kind == "resource") {
      if constexpr (std::is_base_of_v<Object, T> || std::is_polymorphic_v<T>) {
        Object* o = ctx.resolver->Resource(j["resource"].get<std::string>(), error);
        if (!o) ctx.Fail(error);
        // Goes from Object to T by dynamic_cast because T may be an interface implemented beside
        // Object. Null means the resource exists but has another type.
        T* t = dynamic_cast<T*>(o);
        if (!t) ctx.Fail(fmt::format("resource \"{}\" is not of the expected type", j["resource"].get<std::string>()));
        r = Ref<T>::FromParts(o, t);
        return;
      }
    }
    // Without "index" the first component of the type is meant.
    int index = 0;
    if (j.contains("index")) {
      if (!j["index"].is_number_integer()) ctx.Fail("\"index\" must be a whole number");
      index = j["index"].get<int>();
    }
    GameObject* go = nullptr;
    std::string what;
    if (kind == "ref") {
      what = j["ref"].get<std::string>();
      go = ctx.resolver->ResolvePath(what, error);
    } else if (kind == "prefab") {
      what = "template " + j["prefab"].get<std::string>();
      go = ctx.resolver->Template(j["prefab"].get<std::string>(), error);
    } else {
      // Any other result of RefKind is used as the error text itself.
      ctx.Fail(kind);
    }
    if (!go) ctx.Fail(error);
    T* t = detail::PickOn<T>(go, index);
    if (!t) ctx.Fail(fmt::format("\"{}\" has no component of the referenced type", what));
    // The reference is built from two pointers to one instance, the Object and its T view, whose
    // addresses can differ when T is an interface.
    r = Ref<T>::FromParts(detail::OwnerOf(t), t);
  }
  static void Write(const Ref<T>& r, Json& j, const WriteContext& ctx) { j = ctx.RefToJson(r.object()); }
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneContext& ctx) {
    Object* o = s.object();
    if (!o) {
      d = s;  // keeps a dead reference dead
      return;
    }
    Object* mapped = ctx.Remap(o);
    // The target lies outside the copied tree, so the clone refers to the same object as its
    // original.
    if (mapped == o) {
      d = s;
      return;
    }
    // The map holds plain Object pointers, so the T view has to be found again on the clone; the
    // pointer inside s belongs to the original.
    d = Ref<T>::FromParts(mapped, dynamic_cast<T*>(mapped));
  }
};

template <class T>
struct Serializer<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(std::shared_ptr<T>& p, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      p.reset();
      return;
    }
    std::string error;
    // The declared type T, not the JSON, tells the resolver what kind of asset to load.
    std::shared_ptr<Asset> a = ctx.resolver->LoadAsset(std::type_index(typeid(T)), j, error);
    if (!a) ctx.Fail(error);
    p = std::dynamic_pointer_cast<T>(a);
    if (!p) ctx.Fail("the asset is not of the expected type");
  }
  static void Write(const std::shared_ptr<T>& p, Json& j, const WriteContext&) {
    if (p) j = p->assetPath();
    else j = nullptr;
  }
  // Clones share the asset with the original; only the pointer is copied.
  static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const CloneContext&) { d = s; }
};

// ---- records with fields ----------------------------------------------------------------------------

template <class T>
struct FieldEntry {
  std::string name;
  // These functions hide the member's type, so fields of different types fit into one list. The
  // object is passed in at each call, which lets one entry serve every instance of T.
  std::function<void(T&, const Json&, ReadContext&)> read;
  std::function<void(const T&, Json&, const WriteContext&)> write;
  std::function<void(const T&, T&, const CloneContext&)> copy;
};

/// The serialised fields of T, in declaration order.
template <class T>
class Fields {
 public:
  /// A data member of T (or of one of its base classes).
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Fields& operator()(const char* name, F C::*memberOfBase) {
    // For a member declared in a base class, &Derived::member has the type F Base::*, which is why
    // C is deduced apart from T. The pointer then converts implicitly to a member pointer of T.
    F T::*member = memberOfBase;
    entries_.push_back(FieldEntry<T>{
        name,
        [member](T& obj, const Json& j, ReadContext& ctx) { Serializer<F>::Read(obj.*member, j, ctx); },
        [member](const T& obj, Json& j, const WriteContext& ctx) { Serializer<F>::Write(obj.*member, j, ctx); },
        [member](const T& src, T& dst, const CloneContext& ctx) { Serializer<F>::Copy(src.*member, dst.*member, ctx); },
    });
    return *this;
  }

  /// A field read and written through accessors (for values kept in another form).
  template <class F, class Get, class Set>
  Fields& Property(const char* name, Get get, Set set) {
    entries_.push_back(FieldEntry<T>{
        name,
        [get, set](T& obj, const Json& j, ReadContext& ctx) {
          // Starting from the current value lets a partial record keep its other fields. The
          // setter runs only after the whole value has been read.
          F v = get(obj);
          Serializer<F>::Read(v, j, ctx);
          set(obj, v);
        },
        [get](const T& obj, Json& j, const WriteContext& ctx) { Serializer<F>::Write(get(obj), j, ctx); },
        [get, set](const T& src, T& dst, const CloneContext& ctx) {
          // The copy also passes through the setter, so its side effects happen on the clone, and
          // references inside the value are remapped as for plain members.
          F v = get(dst);
          Serializer<F>::Copy(get(src), v, ctx);
          set(dst, v);
        },
    });
    return *this;
  }

  /// Pulls in the fields of a base class (call first, so that base fields come first).
  template <class B>
  Fields& Inherit() {
    static_assert(std::is_base_of_v<B, T>);
    Fields<B> base;
    B::Reflect(base);
    for (auto& e : base.entries()) {
      // Copied out because base is local to this call, while the new entries outlive it. Each
      // level of inheritance adds one wrapper that casts to B and calls on.
      auto read = e.read;
      auto write = e.write;
      auto copy = e.copy;
      entries_.push_back(FieldEntry<T>{
          e.name,
          [read](T& obj, const Json& j, ReadContext& ctx) { read(static_cast<B&>(obj), j, ctx); },
          [write](const T& obj, Json& j, const WriteContext& ctx) { write(static_cast<const B&>(obj), j, ctx); },
          [copy](const T& s, T& d, const CloneContext& ctx) { copy(static_cast<const B&>(s), static_cast<B&>(d), ctx); },
      });
    }
    return *this;
  }

  const std::vector<FieldEntry<T>>& entries() const { return entries_; }
  void entries_push(FieldEntry<T> e) { entries_.push_back(std::move(e)); }
  // Names are expected to be unique: with duplicates the first entry wins here, while the record
  // Write would fill the same key twice and keep the last value.
  const FieldEntry<T>* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }

 private:
  std::vector<FieldEntry<T>> entries_;
};

namespace detail {
template <class T>
const Fields<T>& FieldsOf() {
  // Reflect runs once per type, on first use, and the language makes other threads wait for that
  // initialisation. The field list is fixed from then on, so Reflect must not depend on state that
  // changes at run time.
  static const Fields<T> fields = [] {
    Fields<T> f;
    T::Reflect(f);
    return f;
  }();
  return fields;
}
[[noreturn]] void UnknownField(ReadContext& ctx, std::string_view typeName, std::string_view key,
                               const std::vector<std::string>& known);
std::string ShortTypeName(const char* mangled);
}  // namespace detail

/// Reads the fields of `obj` present in `j`; fields not mentioned keep their values.
template <class T>
void ReadFields(T& obj, const Fields<T>& fields, const Json& j, ReadContext& ctx, std::string_view typeName,
                std::initializer_list<std::string_view> ignoredKeys = {}) {
  if (!j.is_object()) ctx.Fail(fmt::format("expected an object with the fields of {}, got {}", typeName, detail::JsonTypeName(j)));
  // Walks the JSON keys, not the field list, which is how missing fields stay untouched and
  // unknown keys are noticed. nlohmann::json keeps object keys sorted, so fields are applied in
  // key order whatever the order in the file or in Reflect(); a Property setter must not count on
  // another field having been set.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ignored = false;
    for (auto k : ignoredKeys)
      if (it.key() == k) ignored = true;
    if (ignored) continue;
    const FieldEntry<T>* e = fields.Find(it.key());
    if (!e) {
      std::vector<std::string> known;
      for (const auto& f : fields.entries()) known.push_back(f.name);
      // Does not return, so e is non-null below.
      detail::UnknownField(ctx, typeName, it.key(), known);
    }
    FieldScope scope(ctx, e->name);
    // If this throws, fields read earlier in the loop stay changed in obj.
    e->read(obj, it.value(), ctx);
  }
}

template <Reflectable T>
struct Serializer<T> {
  static void Read(T& v, const Json& j, ReadContext& ctx) {
    ReadFields(v, detail::FieldsOf<T>(), j, ctx, detail::ShortTypeName(typeid(T).name()));
  }
  static void Write(const T& v, Json& j, const WriteContext& ctx) {
    j = Json::object();
    // Every field is written, including those at their default value; j[e.name] creates the key.
    for (const auto& e : detail::FieldsOf<T>().entries()) e.write(v, j[e.name], ctx);
  }
  static void Copy(const T& s, T& d, const CloneContext& ctx) {
    // Members not listed in Reflect() are left alone in d.
    for (const auto& e : detail::FieldsOf<T>().entries()) e.copy(s, d, ctx);
  }
};

}  // namespace engine
