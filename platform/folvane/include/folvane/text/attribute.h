#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "folvane/fonts/font.h"
#include "folvane/object/ids.h"
#include "folvane/object/string.h"

/// The class of a text attribute whose value is a `T`. attributes.h lists them.
template <class T>
struct AttributeKey {
  constexpr explicit AttributeKey(std::uint32_t number) : id{number} {}
  constexpr explicit AttributeKey(NamedID name) : id(name) {}
  constexpr operator ClassID() const { return id; }

  ClassID id;
};

/// One text attribute with its value: `Attribute(attr::kPointSize, 12.0)`.
class Attribute {
 public:
  using Value = std::variant<bool, std::int32_t, KvReal, UID, ClassID, KvString, DesignVector>;

  template <class T>
  Attribute(AttributeKey<T> key, std::type_identity_t<T> value)
      : class_(key), value_(std::in_place_type<T>, std::move(value)) {}

  // Each would convert without a word.
  Attribute(AttributeKey<bool>, const char*) = delete;
  Attribute(AttributeKey<std::int32_t>, double) = delete;

  /// With its default value, for code that serves many attributes alike. None for an unknown class.
  static std::optional<Attribute> Create(ClassID id);

  ClassID GetClass() const { return class_; }
  const Value& GetValue() const { return value_; }

  /// `T` must be the type of the attribute's key; `Get(key)` says it for you.
  template <class T>
  const T& As() const {
    return std::get<T>(value_);
  }

  template <class T>
  const T& Get(AttributeKey<T>) const {
    return As<T>();
  }

  /// A flag is 0 or 1; what is neither number nor flag is 0.
  KvReal AsNumber() const;

  /// Converts to the type of the value. False when that is neither number nor flag.
  bool SetNumber(KvReal number);

  bool operator==(const Attribute&) const = default;

 private:
  ClassID class_;
  Value value_;
};

/// At most one attribute of each class.
class AttributeBossList {
 public:
  AttributeBossList() = default;
  AttributeBossList(std::initializer_list<Attribute> attributes);

  /// Replaces an attribute of the same class.
  void ApplyAttribute(Attribute attribute);
  void ApplyAttributes(const AttributeBossList& attributes);
  void ClearOverride(ClassID id);
  void ClearAllOverrides() { attributes_.clear(); }

  /// Null when absent. Valid until the list changes.
  const Attribute* QueryByClassID(ClassID id) const;

  std::size_t CountBosses() const { return attributes_.size(); }
  bool IsEmpty() const { return attributes_.empty(); }
  auto begin() const { return attributes_.begin(); }
  auto end() const { return attributes_.end(); }

  bool operator==(const AttributeBossList&) const = default;

 private:
  std::vector<Attribute> attributes_;  ///< By class.
};

/// Where in a story an attribute is kept. A character's value wins over its paragraph's, and that over the default.
enum class Strand : std::uint32_t { kCharacter = 0x235, kParagraph = 0x236 };
