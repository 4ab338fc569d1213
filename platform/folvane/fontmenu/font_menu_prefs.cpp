/*
 * Stores the font menu's settings and the favourite fonts as session preferences and gives the
 * rest of the program functions to read and change them. A change runs through `ChangePreference`,
 * which edits a copy of the stored values and hands it to a command; the command then sets it on
 * the stored object. The stored object and the command's payload share one implementation, so
 * `Set` and `Get` serve both.
 */
#include "folvane/fontmenu/font_menu_prefs.h"

#include <algorithm>

#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/command.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"

namespace {

// Limits what is stored, both after a font is added and after a stream is read. How many of them a
// menu shows is the separate `recentFontsShown`.
constexpr std::size_t kRecentFontsKept = 50;

constexpr ImplementationID kFontMenuPrefsImpl = NamedID("FontMenuPrefs");
constexpr ImplementationID kFavoriteFontsImpl = NamedID("FavoriteFonts");
constexpr ImplementationID kSetFontMenuPrefsCmdImpl = NamedID("SetFontMenuPrefsCmd");
constexpr ImplementationID kSetFavoriteFontsCmdImpl = NamedID("SetFavoriteFontsCmd");
constexpr ImplementationID kSimilarToFontDataImpl = NamedID("SimilarToFontData");

// Each data implementation is registered twice: on the session preferences, where it is the stored
// value, and on its command, where it holds the new value until `Do` copies it over.
const BossTable kBosses{
    {.addTo = kSessionPreferencesBoss,
     .with = {{IFontMenuPrefs::kIID, kFontMenuPrefsImpl}, {IFavoriteFonts::kIID, kFavoriteFontsImpl}}},
    {.id = kSetFontMenuPrefsCmdBoss,
     .with = {{ICommand::kIID, kSetFontMenuPrefsCmdImpl}, {IFontMenuPrefs::kIID, kFontMenuPrefsImpl}}},
    {.id = kSetFavoriteFontsCmdBoss,
     .with = {{ICommand::kIID, kSetFavoriteFontsCmdImpl}, {IFavoriteFonts::kIID, kFavoriteFontsImpl}}},
    {.addTo = kSessionBoss, .with = {{ISimilarToFontData::kIID, kSimilarToFontDataImpl}}},
    {.addTo = kUtilsBoss, .with = {{kAlternateLayoutIID, kBoolDataImpl}}},
};

class FontMenuPrefs final : public CKvUnknown<IFontMenuPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  const FontMenuValues& Get() const override { return values_; }

  void Set(FontMenuValues values) override {
    // Equal values return before `PreDirty`, so setting what is already there does not touch the
    // object's state.
    if (values == values_) return;
    PreDirty(*this);
    values_ = std::move(values);
  }

  KvString GetDefaultSampleText(FontScript script) const override {
    static constexpr std::pair<FontScript, const char*> kSamples[] = {
        {FontScript::kJapanese, "文字もじモジ"},
        {FontScript::kTraditionalChinese, "字體範例"},
        {FontScript::kSimplifiedChinese, "字体示例"},
        {FontScript::kKorean, "글꼴 견본"},
        {FontScript::kArabic, "\u0646\u0645\u0648\u0630\u062C"},
        {FontScript::kHebrew, "\u05D3\u05D5\u05D2\u05DE\u05D4"},
        {FontScript::kGreek, "Δειγμα"},
        {FontScript::kCyrillic, "Образец"},
        {FontScript::kDevanagari, "नमूना"},
        {FontScript::kThai, "ตัวอย่าง"},
    };
    const auto* found = std::ranges::find(kSamples, script, [](const auto& sample) { return sample.first; });
    return found == std::end(kSamples) ? FontMenuValues::kDefaultSample : found->second;
  }

  // Serves reading and writing alike, so the order of these calls is the layout of the stored
  // data; moving one would misread what was saved before.
  void ReadWrite(IKvStream& stream) {
    stream.XferBool(values_.preview);
    stream.XferID(values_.previewSize);
    // Has to follow the transfer, so that a size read from outside the range becomes the nearer
    // end of it.
    values_.previewSize = std::clamp(values_.previewSize, PreviewSize::kSmall, PreviewSize::kLarge);
    stream.XferString(values_.sampleText);
    stream.XferBool(values_.searchEntireName);
    stream.XferInt32(values_.recentFontsShown);
    stream.XferList(
        values_.recentFonts, [&](KvString& name) { stream.XferString(name); }, IKvStream::ListMerge::kByElement);
    // Two instances' merged lists can hold the fonts that each applied.
    if (values_.recentFonts.size() > kRecentFontsKept) values_.recentFonts.resize(kRecentFontsKept);
  }

 private:
  FontMenuValues values_;
};
HOST_PERSISTENT_IMPLEMENTATION(FontMenuPrefs);

class FavoriteFonts final : public CKvUnknown<IFavoriteFonts> {
 public:
  using CKvUnknown::CKvUnknown;

  const std::set<FavoriteFont>& Get() const override { return favorites_; }

  void Set(std::set<FavoriteFont> favorites) override {
    if (favorites == favorites_) return;
    PreDirty(*this);
    favorites_ = std::move(favorites);
  }

  void ReadWrite(IKvStream& stream) {
    // The elements of a set are const and cannot be filled in place, so the transfer works on a
    // list.
    std::vector<FavoriteFont> list(favorites_.begin(), favorites_.end());
    stream.XferList(
        list,
        [&](FavoriteFont& favorite) {
          stream.XferString(favorite.family);
          stream.XferID(favorite.type);
        },
        IKvStream::ListMerge::kByElement);
    // Building the set again also drops duplicates that a merged list may hold.
    if (stream.IsReading()) favorites_ = {list.begin(), list.end()};
  }

 private:
  std::set<FavoriteFont> favorites_;
};
HOST_PERSISTENT_IMPLEMENTATION(FavoriteFonts);

/// Copies the command's own `Data` into the session preferences.
template <class Data>
class SetPreferenceCmd final : public Command {
 public:
  using Command::Command;

 private:
  void Do() override {
    if (const Ref stored = QuerySessionPreferences<Data>()) stored->Set(Query<Data>(this)->Get());
  }

  // Sent from the preferences, not from the command, with the interface telling which of the two
  // preferences it was.
  void DoNotify() override { Broadcast(GetSessionPreferences(), GetClass(*this), Data::kIID); }
};
using SetFontMenuPrefsCmd = SetPreferenceCmd<IFontMenuPrefs>;
using SetFavoriteFontsCmd = SetPreferenceCmd<IFavoriteFonts>;
HOST_IMPLEMENTATION(SetFontMenuPrefsCmd);
HOST_IMPLEMENTATION(SetFavoriteFontsCmd);

// Without a stored object neither `change` nor the command runs. `values` must be a copy, as the
// stored object may change only through the command; it is moved from, so the last lambda counts
// on being called once.
template <class Data, class Change>
void ChangePreference(ClassID command, const Change& change) {
  const Ref stored = QuerySessionPreferences<Data>();
  if (!stored) return;
  auto values = stored->Get();
  change(values);
  CmdUtils::Process<Data>(command, [&](Data& data) { data.Set(std::move(values)); });
}

class SimilarToFontData final : public CKvUnknown<ISimilarToFontData> {
 public:
  using CKvUnknown::CKvUnknown;

  const KvString& GetFontName() const override { return name_; }
  void SetFontName(KvString name) override { name_ = std::move(name); }

 private:
  KvString name_;
};
HOST_IMPLEMENTATION(SimilarToFontData);

}  // namespace

// The result refers into the stored object, so a later change shows through it; copy it to keep
// the old values.
const FontMenuValues& GetFontMenuPrefs() {
  static const FontMenuValues kDefaults;
  const Ref prefs = QuerySessionPreferences<IFontMenuPrefs>();
  return prefs ? prefs->Get() : kDefaults;
}

void ChangeFontMenuPrefs(const std::function<void(FontMenuValues&)>& change) {
  ChangePreference<IFontMenuPrefs>(kSetFontMenuPrefsCmdBoss, change);
}

void AddRecentFont(const IKvFont& font) {
  const Ref fonts = QuerySession<IFontMgr>();
  if (!fonts) return;
  ChangeFontMenuPrefs([&](FontMenuValues& values) {
    std::vector<KvString>& recent = values.recentFonts;
    // Keeps one font for each family: with A Regular and B Bold listed, adding A Italic gives A
    // Italic, B Bold. A name that finds no font stays in the list.
    std::erase_if(recent, [&](const KvString& name) {
      const FontPtr other = fonts->QueryFont(name);
      return other && other->GetFamilyName() == font.GetFamilyName();
    });
    recent.insert(recent.begin(), font.GetName().IsEmpty() ? font.GetFullName() : font.GetName());
    // The newest is in front, so a full list of 50 grows to 51 and loses its last name.
    if (recent.size() > kRecentFontsKept) recent.resize(kRecentFontsKept);
  });
}

void SetFavoriteFont(const IFontFamily& family, bool favorite) {
  ChangePreference<IFavoriteFonts>(kSetFavoriteFontsCmdBoss, [&](std::set<FavoriteFont>& favorites) {
    if (favorite) {
      favorites.insert(FavoriteFont::Of(family));
    } else {
      favorites.erase(FavoriteFont::Of(family));
    }
  });
}

bool IsAlternateLayout() {
  const Ref flag = UtilsBoss::QueryUtils<IBoolData>(kAlternateLayoutIID);
  return flag && flag->Get();
}
