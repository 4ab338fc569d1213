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

class JsonView;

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

  /// This value without a share in the tree: valid only as long as this value, or another of its tree, lives.
  JsonView View() const;

 private:
  friend struct JsonTree;

  std::shared_ptr<const void> node_;
};

/// A value of a tree that something else keeps alive, such as a `JsonValue` of it. Reading it copies nothing and
/// takes no share in the tree, so it is as cheap to copy as a pointer; it, its members, its elements and its texts are
/// valid only as long as the tree lives. Null by default. Reads like `JsonValue`, and throws `JsonTypeError` as it
/// does.
class JsonView {
 public:
  using Type = JsonValue::Type;
  class Elements;

  JsonView() = default;

  Type GetType() const;
  std::string_view GetString() const;
  double GetNumber() const;
  /// Drops the fraction. Throws for a number outside the type's range.
  std::uint32_t GetUInt32() const;

  /// The member of an object; null when it is absent or this value is null.
  JsonView operator[](std::string_view key) const;
  /// The elements of a list, in order. Throws for any other type.
  Elements GetElements() const;

 private:
  friend struct JsonTree;

  explicit JsonView(const void* node) : node_(node) {}

  const void* node_ = nullptr;  ///< Null for the null value.
};

/// The elements of a list, for a range-based `for`.
class JsonView::Elements {
 public:
  class Iterator {
   public:
    using value_type = JsonView;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    JsonView operator*() const { return JsonView(node_); }
    Iterator& operator++();
    Iterator operator++(int) {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    friend struct JsonTree;

    explicit Iterator(const void* node) : node_(node) {}

    const void* node_ = nullptr;
  };

  Iterator begin() const { return begin_; }
  Iterator end() const { return end_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  friend struct JsonTree;

  Elements(Iterator begin, Iterator end, std::size_t size) : begin_(begin), end_(end), size_(size) {}

  Iterator begin_;
  Iterator end_;
  std::size_t size_;
};

inline constexpr unsigned kJsonDepthLimit = 500;
inline constexpr std::size_t kJsonTextPadding = 15;

/// None when the text is not one JSON value, or nests more lists and objects than `depthLimit`.
/// The text is not moved when it has room for `kJsonTextPadding` more characters.
std::optional<JsonValue> JsonDecode(std::string text, unsigned depthLimit = kJsonDepthLimit);

/// One line, without blanks.
std::string JsonEncode(const JsonValue& value);

}  // namespace plexar::serialize
