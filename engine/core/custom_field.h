// Typed accessors of one named custom field: a package declares each field it owns once,
// as a constant of one of these types, and every reader and writer goes through it, so
// that a misspelt field fails to compile. The field lives where the platform keeps it: in
// the custom table of a definition (item, block, tool, entity kind, biome), or in an
// entity's own fields (which fall back to its kind's).
// Part of the engine's surface for games.
#pragma once

#include <string>
#include <type_traits>

#include "engine/core/defs.h"
#include "engine/core/value.h"

namespace engine {

namespace custom_field_detail {

template <class D>
concept HasCustom = requires(D& d) {
  { d.custom } -> std::convertible_to<const CustomFields&>;
};
// An entity: field(name) reads its own field or its kind's; set_field(name, v) writes.
template <class D>
concept HasFields = requires(D& d, const std::string& n, Value v) {
  { d.field(n) } -> std::convertible_to<const Value&>;
  d.set_field(n, v);
};

template <class D>
const CustomFields& table(const D& d) {
  if constexpr (std::is_same_v<D, CustomFields>)
    return d;
  else
    return d.custom;
}
template <class D>
CustomFields& table(D& d) {
  if constexpr (std::is_same_v<D, CustomFields>)
    return d;
  else
    return d.custom;
}

}  // namespace custom_field_detail

// A data field of type T: bool, double, int, std::string, or Value for a field of mixed
// forms (one text or a list; true or a list). A read of a field of another type gives the
// fallback.
template <class T>
class CustomField {
 public:
  constexpr explicit CustomField(const char* field_name) : name(field_name) {}

  const char* name;

  // The stored value as it is (nil when absent).
  template <class D>
  const Value& value(const D& d) const {
    if constexpr (custom_field_detail::HasFields<D> && !custom_field_detail::HasCustom<D>)
      return d.field(name);
    else
      return custom_field_detail::table(d).get(name);
  }
  template <class D>
  T get(const D& d, T fallback = T{}) const {
    const Value& v = value(d);
    if constexpr (std::is_same_v<T, bool>)
      return v.as_bool(fallback);
    else if constexpr (std::is_same_v<T, double>)
      return v.as_number(fallback);
    else if constexpr (std::is_integral_v<T>)
      return v.is_number() ? static_cast<T>(v.as_int()) : fallback;
    else if constexpr (std::is_same_v<T, std::string>)
      return v.as_string(fallback);
    else if constexpr (std::is_same_v<T, Value>)
      return v.is_nil() ? fallback : v;
    else
      static_assert(sizeof(T) == 0, "a custom field holds bool, a number, a text or a Value");
  }
  // A nil Value removes the field.
  template <class D>
  void set(D& d, T v) const {
    if constexpr (custom_field_detail::HasFields<D> && !custom_field_detail::HasCustom<D>)
      d.set_field(name, Value(std::move(v)));
    else
      custom_field_detail::table(d).set(name, Value(std::move(v)));
  }
  template <class D>
  bool has(const D& d) const {
    return !value(d).is_nil();
  }
  template <class D>
  void erase(D& d) const {
    if constexpr (custom_field_detail::HasFields<D> && !custom_field_detail::HasCustom<D>)
      d.set_field(name, Value());
    else
      custom_field_detail::table(d).set(name, Value());
  }
};

// An object field of a definition (a callback or another object, kept with set_object).
template <class T>
class CustomObject {
 public:
  constexpr explicit CustomObject(const char* field_name) : name(field_name) {}

  const char* name;

  // nullptr when absent or of another type.
  template <class D>
  const T* get(const D& d) const {
    return custom_field_detail::table(d).template get_object<T>(name);
  }
  template <class D>
  void set(D& d, T obj) const {
    custom_field_detail::table(d).template set_object<T>(name, std::move(obj));
  }
  template <class D>
  bool has(const D& d) const {
    return get(d) != nullptr;
  }
};

}  // namespace engine
