#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "velloc/font_family.h"

struct FamilyRecord {
  std::string displayFontName;
  vl::VLFontFamily family;
  std::vector<std::string> fontNames;  ///< In the family's order.
};

/// Empty until the font's data has arrived.
struct FontRecord {
  std::string engineName;
  vl::VLFont font;
  SVBaseRef dictionary;
};

/// The catalogue by name. Any thread. Every answer is a copy, so that the library and the host are never called with
/// the lock held: a download can call back on the caller's thread. No name is ever removed.
class CloudFontRecords {
 public:
  using Name = const std::string&;

  /// Also gives each of its fonts an empty record, if it has none.
  void StoreFamily(Name familyName, FamilyRecord record);
  void StoreFont(Name fontName, FontRecord record);

  /// For a new catalogue, whose fonts are other objects.
  void EmptyFontRecords();

  std::optional<FamilyRecord> FindFamily(Name familyName) const;
  std::optional<FontRecord> FindFont(Name fontName) const;
  bool HasFamily(Name familyName) const;
  bool HasFont(Name fontName) const;

  // These answer an empty name or handle for a name that they do not know.

  std::string FamilyNameOf(Name fontName) const;
  std::string FontNameOfEngineName(Name engineName) const;

  /// For a family, the name of its display font; any other name as it is.
  std::string DisplayFontNameOr(Name name) const;

  vl::VLFontFamily Family(Name familyName) const;
  vl::VLFontFamily FamilyOf(Name fontName) const { return Family(FamilyNameOf(fontName)); }

  /// The font among those of its family, whether or not its data has arrived.
  vl::VLFont FontInFamily(Name fontName) const;

  /// The record's font, or else `FontInFamily`.
  vl::VLFont Font(Name fontName) const;

 private:
  template <class Value>
  using Map = std::unordered_map<std::string, Value>;

  template <class Value>
  std::optional<Value> Find(const Map<Value>& map, Name name) const;

  mutable std::mutex recordsLock_;
  Map<FamilyRecord> familyRecords_;
  Map<FontRecord> fontRecords_;
  Map<std::string> fontToFamily_;
  Map<std::string> engineNameToFont_;
};

/// "Family:Style" as the library names it: with a blank for the first colon.
std::string BlankColon(std::string name);

std::vector<vl::VLFont> FontsOf(const vl::VLFontFamily& family);
