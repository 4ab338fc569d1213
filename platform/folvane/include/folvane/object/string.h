#pragma once

#include <compare>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// UTF-16 text that is never translated.
using WideString = std::u16string;

// Malformed input becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::string ToUtf8(std::u32string_view text);
WideString ToWideString(std::string_view utf8);
std::u32string ToUtf32(std::string_view utf8);

/// User-interface text in UTF-8: plain text, or a translation key, written `"InvalidNumberError"_key`.
/// Only keys are ever translated, and widgets translate what they are given. A key compares as its translation.
class KvString {
 public:
  KvString() = default;
  KvString(std::string text) : text_(std::move(text)) {}
  KvString(const char* text) : text_(text) {}
  KvString(std::nullptr_t) = delete;
  explicit KvString(std::string_view text) : text_(text) {}

  static KvString Key(std::string_view key);

  /// Of a key, the key itself.
  const std::string& Utf8() const { return text_; }
  bool IsEmpty() const { return text_.empty(); }
  bool IsTranslatable() const { return translatable_; }

  /// Plain text in the language of the user interface.
  [[nodiscard]] KvString Translated() const;

  /// Translated, with ^1, ^2 and so on replaced by the translated parameters.
  [[nodiscard]] KvString With(std::initializer_list<KvString> parameters) const;

  [[nodiscard]] KvString ToUpper() const;
  [[nodiscard]] KvString StripWhiteSpace() const;

  bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
  bool StartsWith(std::string_view part) const { return text_.starts_with(part); }

  /// Everything before the first `mark`; all of it when there is none.
  [[nodiscard]] KvString Before(std::string_view mark) const { return text_.substr(0, text_.find(mark)); }

  /// Joins the translated texts.
  friend KvString operator+(const KvString& a, const KvString& b) {
    return a.Translated().text_ + b.Translated().text_;
  }
  friend bool operator==(const KvString& a, const KvString& b) {
    return a.translatable_ || b.translatable_ ? a.Translated().text_ == b.Translated().text_ : a.text_ == b.text_;
  }
  friend std::strong_ordering operator<=>(const KvString& a, const KvString& b) {
    return a.translatable_ || b.translatable_ ? a.Translated().text_ <=> b.Translated().text_ : a.text_ <=> b.text_;
  }

 private:
  std::string text_;
  bool translatable_ = false;
};

inline KvString operator""_key(const char* key, std::size_t length) { return KvString::Key({key, length}); }

template <>
struct std::hash<KvString> {
  std::size_t operator()(const KvString& text) const noexcept {
    return text.IsTranslatable() ? (*this)(text.Translated()) : std::hash<std::string>()(text.Utf8());
  }
};

namespace StringUtils {

std::vector<KvString> TokenizeByWhitespace(const KvString& text);

/// With exactly that many decimal places: "15.00".
KvString FormatFixed(double value, int decimals);

/// With at most that many: "14.4".
KvString FormatNumber(double value, int maxDecimals = 3);

}  // namespace StringUtils

struct StringResource {
  std::string_view key;
  std::string_view english;   ///< The key itself when empty.
  std::string_view japanese;  ///< The English text when empty.
};

/// Declares translations to the host. Define it at namespace scope. A script fails when a key that no table has
/// was translated.
struct StringTable {
  StringTable(std::initializer_list<StringResource> strings);
};
