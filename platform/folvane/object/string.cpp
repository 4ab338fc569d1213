/*
 * Converts between UTF encodings, translates keyed strings and offers text helpers for case, white
 * space and numbers. String tables fill one shared map, which KvString::Translated searches; keys
 * it does not find are gathered under a mutex for MissingTranslations. Pure ASCII text often takes
 * a shortcut past ICU.
 */
#include "folvane/object/string.h"

#include <fmt/core.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "folvane/object/locale.h"
#include "folvane/object/translation.h"

namespace {

std::unordered_map<std::string_view, StringResource>& Translations() {
  // Being local, the map is built on first use, so a StringTable that is itself a static object
  // can fill it whatever the order of initialization. Its keys are views, so the key text must
  // outlive it.
  static std::unordered_map<std::string_view, StringResource> translations;
  return translations;
}

std::mutex missingKeysMutex;
std::set<std::string> missingKeys;

bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](unsigned char c) { return c < 0x80; });
}

icu::UnicodeString ToIcu(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
}

std::string FromIcu(const icu::UnicodeString& text) {
  std::string utf8;
  return text.toUTF8String(utf8);
}

bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(c) != 0; }

}  // namespace

std::string ToUtf8(std::u16string_view text) { return FromIcu(icu::UnicodeString(text.data(), text.size())); }

std::string ToUtf8(std::u32string_view text) {
  return FromIcu(icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), text.size()));
}

WideString ToWideString(std::string_view utf8) {
  const icu::UnicodeString text = ToIcu(utf8);
  return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

std::u32string ToUtf32(std::string_view utf8) {
  if (IsAscii(utf8)) return {utf8.begin(), utf8.end()};
  const icu::UnicodeString text = ToIcu(utf8);
  std::u32string characters;
  // moveIndex32 steps over a whole surrogate pair, so a character outside the basic plane becomes
  // one element, not two.
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    characters += static_cast<char32_t>(text.char32At(i));
  return characters;
}

KvString KvString::Key(std::string_view key) {
  KvString text(key);
  // An empty key is plain text, so it is not looked up or reported as missing.
  text.translatable_ = !key.empty();
  return text;
}

KvString KvString::Translated() const {
  if (!translatable_) return *this;
  const auto found = Translations().find(text_);
  if (found == Translations().end()) {
    const std::scoped_lock lock(missingKeysMutex);
    missingKeys.insert(text_);
    return text_;
  }
  const auto& [key, english, japanese] = found->second;
  if (!japanese.empty() && WLocaleSetting::GetLocale().language == KvLocaleId::Language::kJapanese)
    return KvString(japanese);
  // An entry without English text shows its key.
  return KvString(english.empty() ? key : english);
}

KvString KvString::With(std::initializer_list<KvString> parameters) const {
  const std::string pattern = Translated().text_;
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // "^1" stands for the first parameter: '1' - '1' is 0. After a final '^' the terminating null
    // is read, and the negative difference wraps to a huge index, so the '^' stays as text. So
    // does "^3" when there are two parameters. Inserted text is not searched for marks again.
    const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
    if (pattern[i] == '^' && index < parameters.size()) {
      text += parameters.begin()[index].Translated().text_;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

KvString KvString::ToUpper() const {
  // The root locale keeps the result independent of the user's language, such as the Turkish rule
  // for i.
  if (!IsAscii(text_)) return FromIcu(ToIcu(text_).toUpper(icu::Locale::getRoot()));
  std::string upper = text_;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  return upper;
}

KvString KvString::StripWhiteSpace() const {
  // Bytes of non-ASCII characters fail this test whether char is signed or not, so such text takes
  // the full path below.
  const auto isVisibleAscii = [](char c) { return c > ' ' && c <= '~'; };
  if (text_.empty() || (isVisibleAscii(text_.front()) && isVisibleAscii(text_.back()))) return text_;
  const std::u32string characters = ToUtf32(text_);
  std::u32string_view rest = characters;
  while (!rest.empty() && IsWhiteSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsWhiteSpace(rest.back())) rest.remove_suffix(1);
  return ToUtf8(rest);
}

namespace StringUtils {

std::vector<KvString> TokenizeByWhitespace(const KvString& text) {
  const std::u32string characters = ToUtf32(text.Utf8());
  std::vector<KvString> tokens;
  for (auto end = characters.begin(); end != characters.end();) {
    const auto start = std::find_if_not(end, characters.end(), IsWhiteSpace);
    end = std::find_if(start, characters.end(), IsWhiteSpace);
    // White space at the end leaves start == end, which must not yield an empty token: " a  b "
    // gives "a" and "b".
    if (start != end) tokens.emplace_back(ToUtf8(std::u32string_view(start, end)));
  }
  return tokens;
}

KvString FormatFixed(double value, int decimals) {
  const std::string text = fmt::format("{:.{}f}", value, decimals);
  // With two decimals, -0.004 is formatted as "-0.00" and returned as "0.00".
  const bool isNegativeZero = text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos;
  return isNegativeZero ? text.substr(1) : text;
}

KvString FormatNumber(double value, int maxDecimals) {
  std::string text = FormatFixed(value, maxDecimals).Utf8();
  // Without decimals the zeros are significant: 100 would become "1". With two, 2.50 becomes
  // "2.5", and 3.00 becomes "3." and then "3".
  if (maxDecimals > 0) text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace StringUtils

StringTable::StringTable(std::initializer_list<StringResource> strings) {
  for (const StringResource& string : strings) {
    // Two tables may need the same key; the fuller entry serves both.
    StringResource& entry = Translations()[string.key];
    // A new key starts with an empty entry, so it is filled here too.
    if (entry.japanese.empty()) entry = string;
  }
}

std::set<std::string> MissingTranslations() {
  const std::scoped_lock lock(missingKeysMutex);
  return missingKeys;
}
