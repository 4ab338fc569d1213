#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plexar::serialize {

/// A value was read as a type that it does not have.
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An immutable JSON value. Copies and members share one tree, which lives as long as any of them. Any thread.
/// Reading a value as a type that it does not have throws `JsonTypeError`.
class JsonValue {
 public:
  enum class Type { kObject, kList, kString, kNumber, kBoolean, kNull };
  using List = std::vector<JsonValue>;
  using Map = std::map<std::string, JsonValue>;

  JsonValue() = default;
  explicit JsonValue(std::int64_t number);
  explicit JsonValue(std::string_view text);
  explicit JsonValue(const List& list);
  explicit JsonValue(const Map& map);

  Type GetType() const;
  Map GetMap() const;
  List GetList() const;
  /// Valid as long as the tree lives.
  std::string_view GetString() const;
  double GetNumber() const;
  /// Drops the fraction. Throws for a number outside the type's range.
  std::uint32_t GetUInt32() const;

  /// The member of an object; null when it is absent or this value is null.
  JsonValue operator[](std::string_view key) const;

 private:
  friend struct JsonTree;

  std::shared_ptr<const void> node_;
};

inline constexpr unsigned kJsonDepthLimit = 500;

/// None when the text is not one JSON value, or nests more lists and objects than `depthLimit`.
std::optional<JsonValue> JsonDecode(std::string text, unsigned depthLimit = kJsonDepthLimit);

/// One line, without blanks.
std::string JsonEncode(const JsonValue& value);

}  // namespace plexar::serialize
