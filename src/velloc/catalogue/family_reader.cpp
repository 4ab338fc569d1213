/*
 * Reads a catalogue one family at a time: the display font comes first, because its family name
 * and language decide which family is used, then the elements of "fonts". A key made from each
 * font's id leads to a font that is already held, which is described anew, or to a new one; sync
 * state, tags and lookup names follow. JsonTypeError carries the failures, and the place that
 * catches it sets the loss: a list keeps what it had, a font is dropped, or the rest of a family
 * is given up. Folder listings from construction serve every entry, so a listed folder's later
 * files go unnoticed.
 */
#include "catalogue/family_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "os/clock.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/utils.h"

namespace vl {
namespace {

using plexar::serialize::JsonTypeError;
using plexar::serialize::JsonView;
using Type = JsonView::Type;

constexpr std::string_view kLogComponent = "VLFontManager";
constexpr std::chrono::days kRecentPeriod(31);
// A date is compared as midnight UTC. The dropped time of day and the zone's offset together stay
// below two days, so this slack never rules out a time that is still recent.
constexpr std::chrono::days kWidestZoneSlack(2);

// For members that an entry must have: a value that is no string throws JsonTypeError, where
// OptionalText gives an empty text.
std::string Text(JsonView value) { return std::string(value.GetString()); }

std::string_view OptionalText(JsonView value) {
  return value.GetType() == Type::kString ? value.GetString() : std::string_view();
}

std::int32_t OptionalRank(JsonView value) {
  using Limits = std::numeric_limits<std::int32_t>;
  if (value.GetType() != Type::kNumber) return 0;
  // Clamped while still a double, because converting a number outside the range of int32 is
  // undefined. A rank of 3e9 becomes 2147483647, and 7.9 becomes 7.
  return static_cast<std::int32_t>(std::clamp<double>(value.GetNumber(), Limits::min(), Limits::max()));
}

// The match is exact, so "OTF" in capitals counts as kOther.
VLFontType FontTypeOf(std::string_view type) {
  return type == "otf" ? VLFontType::kOpenType : type == "ttf" ? VLFontType::kTrueType : VLFontType::kOther;
}

/// Everything but the font's id and its file.
FontRecord ReadFontRecord(JsonView value, const FamilyReader::FontMembers& members, std::string_view name) {
  value["family"]["slug"].GetString();  // Not kept, but a record must have one.
  const JsonView size = members.sync["font_size"];
  JsonView localized = value["localized_names"];
  // Looking up a member in a value that is neither an object nor null throws. The default view
  // takes its place, so a malformed member costs the two localized names and not the font.
  if (localized.GetType() != Type::kObject) localized = {};
  // The preferred family and subfamily names are required and throw when missing, while size, type
  // and language fall back. A size of 0 means unknown, and Font::Describe then keeps the size it
  // had.
  return {.name = std::string(name),
          .familyName = Text(value["preferred_family_name"]),
          .styleName = Text(value["preferred_subfamily_name"]),
          .postScriptName = std::string(members.postScriptName),
          .localizedNameEn = std::string(OptionalText(localized["en"])),
          .localizedNameJa = std::string(OptionalText(localized["ja"])),
          .fileSize = size.GetType() == Type::kNumber ? size.GetUInt32() : 0,
          .fontType = FontTypeOf(OptionalText(members.sync["type"])),
          .defaultLanguage =
              OptionalText(value["default_language"]) == "ja" ? VLLanguage::kJapanese : VLLanguage::kDefault};
}

// The exception stops here, so a bad entry does not cost the font its place. Ids gathered before
// it are kept: if the third of four has no string id, two are returned.
std::vector<std::string> SimilarFontsDetail(JsonView sync) {
  std::vector<std::string> ids;
  try {
    const auto similarFonts = sync["similar_fonts"].GetElements();
    ids.reserve(similarFonts.size());
    for (const JsonView similar : similarFonts) ids.push_back(Text(similar["font_id"]));
  } catch (const JsonTypeError&) {
    VL_LOG(VL_ERROR, "FontManager::SimilarFontsDetail: Error occurred while parsing similar fonts list");
  }
  return ids;
}

// A value that is no list simply means no tags; a bad element inside a list is logged, and the
// tags added before it stay.
FontTags GetFontAttrsFromJson(JsonView filters) {
  FontTags tags;
  if (filters.GetType() != Type::kList) return tags;
  try {
    for (const JsonView tag : filters.GetElements()) tags.Add(tag.GetString());
  } catch (const JsonTypeError&) {
    VL_LOG(VL_ERROR, "FontManager::GetFontAttrsFromJson: Error occurred while parsing filters list");
  }
  return tags;
}

void ReportUnreadable(const std::string& function) {
  ReportError({VLErrorCode::Error_JsonParseError, function + ": Exception occurred while parsing json."});
}

// No value means that the folder could not be listed, which differs from an empty set. Holds and
// Complete ask about the single file in the first case and take the second as an answer.
std::optional<std::unordered_set<std::string>> NamesIn(const std::string& folder) {
  const auto names = utils::FetchFilesInDirectory(folder);
  if (!names) return std::nullopt;
  return std::unordered_set<std::string>(names->begin(), names->end());
}

/// Like a scanned "%Nd": blanks, then a number of at most `width` characters with its sign.
bool ReadNumber(std::string_view& text, std::size_t width, int& number) {
  const auto blanks =
      std::ranges::find_if_not(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  text.remove_prefix(blanks - text.begin());
  std::string_view field = text.substr(0, width);
  const bool negative = field.starts_with('-');
  // The sign is taken off by hand because from_chars does not accept a plus. It still uses up
  // width: with a width of 2, "-12" reads as -1 and leaves the 2.
  if (negative || field.starts_with('+')) field.remove_prefix(1);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
  // from_chars does accept a minus, so a second sign, as in "--5" or "+-5", has to be turned down
  // here.
  if (error != std::errc() || field.starts_with('-')) return false;
  if (negative) number = -number;
  // `field` is a view into `text`, so the distance from the start of `text` covers the sign as
  // well as the digits.
  text.remove_prefix(end - text.data());
  return true;
}

bool Skip(std::string_view& text, char expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool IsRecentlyPublished(std::string_view text) {
  constexpr int kFirstYear = 1900;
  // A negative tm_isdst leaves open whether daylight saving time applies on that date.
  std::tm time{.tm_isdst = -1};
  std::string_view rest = text;
  // Reading stops at the first mismatch. Whatever follows the seconds is not looked at.
  const bool read = ReadNumber(rest, 4, time.tm_year) && Skip(rest, '-') && ReadNumber(rest, 2, time.tm_mon) &&
                    Skip(rest, '-') && ReadNumber(rest, 2, time.tm_mday) && Skip(rest, 'T') &&
                    ReadNumber(rest, 2, time.tm_hour) && Skip(rest, ':') && ReadNumber(rest, 2, time.tm_min) &&
                    Skip(rest, ':') && ReadNumber(rest, 2, time.tm_sec);
  const std::chrono::year_month_day date =
      std::chrono::year(time.tm_year) / std::chrono::month(time.tm_mon) / std::chrono::day(time.tm_mday);
  // ok() turns down dates that no calendar has, such as 2023-02-30. An unreadable text counts as
  // not recent.
  if (!read || !date.ok()) return false;

  // Most families are old in any time zone, and asking for the zone is slow.
  const auto limit = floor<std::chrono::seconds>(os::WallTime()) - kRecentPeriod;
  // If it is noon on 30 June, the limit is noon on 30 May. A date of 28 May ends at midnight on 30
  // May even with the slack and is refused here; 29 May goes on to the exact check.
  if (std::chrono::sys_days(date) + kWidestZoneSlack < limit) return false;

  // std::tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4. This must
  // follow the calendar check above, which needs the plain numbers.
  time.tm_year -= kFirstYear;
  time.tm_mon -= 1;
  const auto published = os::FromLocalTime(time);
  // There is no upper bound, so a time in the future counts as recent.
  return published && *published >= limit;
}

// The reader keeps references to all three arguments, so they must outlive it.
FamilyReader::FamilyReader(const Configuration& config, FontRepo& repo, FontLookup& lookup)
    : mConfig(config),
      mRepo(repo),
      mLookup(lookup),
      mCloudFiles(NamesIn(config.folders.cloudFonts)),
      mActivatedFiles(NamesIn(config.folders.activatedFonts)),
      mSyncedKeys(ListWendleFontKeys()) {}

void FamilyReader::CreateFontFamilyFromJson(JsonView value) try {
  if (value.GetType() == Type::kNull) {
    VL_LOG(VL_ERROR, "Families json value is NULL!");
    return;
  }
  ReadFamily(value);
} catch (const JsonTypeError&) {
  VL_LOG(VL_ERROR, "Exception occurred while parsing json.");
  ReportUnreadable("FontManager::CreateFontFamilyFromJson");
  // Only what escapes CreateFontFromJson arrives here, for instance a bad "font" member of a list
  // element. Fonts added before that stay in the repository, and the family may already be counted
  // as read.
  ++mEntriesLeftOut;
}

void FamilyReader::ReadFamily(JsonView value) {
  // The slug and the stated count are required. Both are read before any font is touched, so a
  // family without them changes nothing in the repository.
  const FamilyRecord record{.slug = Text(value["slug"]), .featuredRank = OptionalRank(value["featured_rank"])};
  const double statedCount = std::trunc(value["matched_font_count"].GetNumber());
  const FontPtr displayFont = CreateFontFromJson(value["display_font"], /*known=*/nullptr, /*isDisplayFont=*/true);
  if (!displayFont) return;

  // This governs new families only: with the default language and no wish for others, a family
  // whose display font is Japanese is built but not inserted. Its fonts still go into the
  // repository.
  const bool keep = mConfig.params.keepOtherLanguages || mConfig.params.language != VLLanguage::kDefault ||
                    displayFont->GetDefaultLanguage() == VLLanguage::kDefault;
  const FontFamilyPtr family = FamilyOf(*displayFont, record, keep);
  family->SetDisplayFont(displayFont);
  ++mFamiliesRead;
  const bool recentlyAdded = IsRecentlyPublished(OptionalText(value["public_at"]));
  const std::string displayFontId = displayFont->GetNbID();

  double count = 0;
  for (const JsonView element : value["fonts"].GetElements()) {
    if (IsVLBackgroundTerminated()) return;
    const FontMembers members = MembersOf(element);
    const bool isDisplayFont = members.id == displayFontId;
    // The display font appears again in "fonts". Its object is reused, because a new one is not in
    // the repository yet and a second reading would create a duplicate without the display mark.
    const FontPtr font = isDisplayFont ? displayFont : CreateFontFromJson(element, &members, /*isDisplayFont=*/false);
    if (!font) continue;

    // Traits are set before the repository can find a new font by its key.
    Complete(font, element, members, recentlyAdded);
    // A font kept from an earlier reading already has its index and must not join a family twice.
    // It is still counted below.
    if (font->GetFontIndex() == Font::kInNoFamily) {
      // A font that names another family splits that family off.
      (font->GetFamilyName() == family->GetFamilyName() ? family : FamilyOf(*font, record, keep))->AddFont(font);
      mRepo.InsertFont(font);
    }
    ++count;
  }
  // A mismatch is only logged. With 12 stated and one unreadable, the count is 11 and the family
  // keeps those 11.
  if (count != statedCount) {
    VL_LOG(VL_ERROR,
           "Matched font count is not equal to number of fonts in json for family: ", family->GetFamilyName());
  }
}

auto FamilyReader::MembersOf(JsonView value) -> FontMembers {
  FontMembers members{.sync = value["font"]["sync"], .postScriptName = OptionalText(value["postscript_name"])};
  members.id = OptionalText(members.sync["font_id"]);
  return members;
}

FontPtr FamilyReader::CreateFontFromJson(JsonView value, const FontMembers* known, bool isDisplayFont) {
  std::string_view name;
  try {
    // The name is read first and declared outside the try block, so that the handler can say which
    // font failed.
    name = value["name"].GetString();
    std::optional<FontMembers> own;
    const FontMembers& members = known ? *known : own.emplace(MembersOf(value));
    // An id that is no string has no key either.
    std::string id(members.id);
    const std::string key = utils::GetFontKey(id);
    if (key.empty()) throw JsonTypeError("the font's id cannot name a file");

    // The whole record is read before a held font is changed, so a member that throws leaves that
    // font as it was.
    FontRecord record = ReadFontRecord(value, members, name);
    record.isDisplayFont = isDisplayFont;
    record.fontFilePath = CachedPath(key);
    FontPtr held = HeldFont(id, key, record.familyName);
    if (!held) return std::make_shared<Font>(std::move(id), std::move(record));
    held->Describe(std::move(record));
    return held;
  } catch (const JsonTypeError&) {
    VL_LOG(VL_ERROR, "FontManager::CreateFontFromJson: Exception occurred while parsing json",
           name.empty() ? "" : " for font ", name, ".");
    ReportUnreadable("FontManager::CreateFontFromJson");
    ++mEntriesLeftOut;
    return nullptr;
  }
}

/// The same font from an earlier reading of the catalogue, or from a search that came before the catalogue.
FontPtr FamilyReader::HeldFont(const std::string& id, const std::string& key, const std::string& familyName) const {
  FontPtr known = mRepo.FindFont(key);
  if (!known) return nullptr;
  // A font without a family, as a search may leave it, fits any family name. If the id differs or
  // the font sits in another family, the family named by the entry is searched by id, and finding
  // nothing there leads to a new font.
  const bool fitsFamily = known->GetFontIndex() == Font::kInNoFamily || known->GetFamilyName() == familyName;
  if (known->GetNbID() == id && fitsFamily) return known;
  const FontFamilyPtr family = mRepo.GetFamily(familyName);
  return family ? family->FindFont(id) : nullptr;
}

// The record arrives as a copy, so a family split off by one of its fonts shares the slug and rank
// of the entry but takes its name and language from that font. A known family is returned whatever
// `keep` says.
FontFamilyPtr FamilyReader::FamilyOf(const Font& font, FamilyRecord record, bool keep) {
  record.familyName = font.GetFamilyName();
  if (FontFamilyPtr known = mRepo.GetFamily(record.familyName)) return known;
  record.defaultLanguage = font.GetDefaultLanguage();
  auto family = std::make_shared<FontFamily>(std::move(record));
  if (keep) mRepo.Insert(family);
  return family;
}

/// Adds what only the entries of "fonts" say, and what the sync service's folders say.
void FamilyReader::Complete(const FontPtr& font, JsonView value, const FontMembers& members, bool recentlyAdded) {
  const bool hasTags = font->GetDefaultLanguage() == VLLanguage::kDefault;
  // The listing of synced keys is a quick first filter: a key missing from it settles the matter,
  // and only the others, or all when there is no listing, are checked by IsFontInWendleFolders.
  font->SetTraits(SimilarFontsDetail(members.sync), hasTags ? GetFontAttrsFromJson(value["filters"]) : FontTags(),
                  recentlyAdded,
                  (!mSyncedKeys || mSyncedKeys->contains(font->GetKey())) && IsFontInWendleFolders(*font));

  const std::string_view postScriptName = members.postScriptName;
  // Without a PostScript name there is nothing to look the font up by, and a variation prefix
  // would have no name to lead to.
  if (postScriptName.empty()) return;
  mLookup.AddFont(std::string(postScriptName), font);
  if (const JsonView prefix = value["variations_postscript_name_prefix"]; prefix.GetType() == Type::kString) {
    mLookup.AddVariationPrefix(Text(prefix), std::string(postScriptName));
  }
}

/// A folder that could not be listed is asked for the file itself.
bool FamilyReader::Holds(const std::optional<std::unordered_set<std::string>>& names, const std::string& folder,
                         const std::string& key) {
  // The key is appended directly, so a folder's path has to end with its separator. An empty
  // folder is never asked, as the key alone would be a path relative to the working directory.
  return names ? names->contains(key) : !folder.empty() && utils::FileExists(folder + key);
}

bool FamilyReader::IsCached(const std::string& key) const {
  return Holds(mActivatedFiles, mConfig.folders.activatedFonts, key) ||
         Holds(mCloudFiles, mConfig.folders.cloudFonts, key);
}

std::string FamilyReader::CachedPath(const std::string& key) const {
  // The folder of activated fonts wins when both hold the file.
  if (Holds(mActivatedFiles, mConfig.folders.activatedFonts, key)) return mConfig.folders.activatedFonts + key;
  return Holds(mCloudFiles, mConfig.folders.cloudFonts, key) ? mConfig.folders.cloudFonts + key : std::string();
}

}  // namespace vl
