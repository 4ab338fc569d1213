// The filters of installed fonts that do not ask what a font looks like, and the search.

#include <unordered_map>

#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/locale.h"
#include "folvane/object/session.h"
#include "folvane/widgets/control_data.h"
#include "font_filter.h"

namespace {

constexpr FontRowID kRoot = FontHierarchy::kRoot;

/// Null for the recent fonts above the list, which match nothing.
const IKvFont* ListedFont(const IFontSource& source, FontRowID row) {
  return row >= source.GetFirstListRowId() ? source.GetRowFont(row).get() : nullptr;
}

class FontFavoriteFilter final : public BaseFontFilter {
 public:
  bool IsFamilyLevel() const override { return true; }

  bool MatchesFamily(const IFontSource& source, FontRowID family) const override {
    return favorites_ && ListedFont(source, family) && favorites_->IsFavorite(*source.GetRowFamily(family));
  }

 private:
  const Ref<IFavoriteFonts> favorites_ = QuerySessionPreferences<IFavoriteFonts>();
};

/// The fonts that were activated from the cloud service.
class FontNimbraFilter final : public BaseFontFilter {
 public:
  bool MatchesFamily(const IFontSource& source, FontRowID family) const override {
    const IKvFont* font = ListedFont(source, family);
    return font && font->GetInfo().synced;
  }

  bool MatchesStyle(const IFontSource& source, FontRowID, FontRowID style) const override {
    return MatchesFamily(source, style);
  }
};

class FontOpenTypeFilter final : public BaseFontFilter {
 public:
  bool IsFamilyLevel() const override { return true; }

  bool MatchesFamily(const IFontSource& source, FontRowID family) const override {
    const IKvFont* font = ListedFont(source, family);
    return font && font->GetInfo().openType;
  }
};

/// Gives a flat list, the best matches first.
class FontSearchByNameFilter final : public IFontFilter {
 public:
  explicit FontSearchByNameFilter(KvString text) : text_(std::move(text)) {}

  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    FontHierarchy output;
    const Ref findList = Query<IKillerFindListData>(source);
    if (!findList) return output;
    findList->SearchAndSort(text_);
    for (const QuickApplyFindListNode* match : findList->GetList()) {
      if (input.Contains(match->GetID())) output.AddNode(match->GetID(), kRoot);
    }
    return output;
  }

 private:
  KvString text_;
};

/// Gives a flat list of the fonts nearest to the session's reference font, whatever the input holds.
class FontSimilarityFilter final : public BaseFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy&) const override {
    const Ref similarity = QuerySession<IFontSimilarity>();
    const Ref findList = Query<IKillerFindListData>(source);
    if (!similarity || !findList) return {};

    // In the names of the entries, which give a face its family's native name even where the face itself has none.
    // An interface in the Latin script shows no native names, so there a face's own names are its family's.
    const Ref fonts = WLocaleSetting::GetLocale().GetUIScript() != 0 ? QuerySession<IFontMgr>() : nullptr;
    std::unordered_map<KvString, std::size_t> ranks;
    for (const FontPtr& font : similarity->GetSimilarFonts(ReferenceName(source).StripWhiteSpace())) {
      const FamilyPtr family = fonts ? fonts->QueryFamily(font->GetFamilyName()) : nullptr;
      ranks.emplace(family ? family->GetDisplayFullName(*font) : font->GetDisplayFullName(), ranks.size());
    }

    std::vector<std::pair<std::size_t, FontRowID>> rows;
    for (const QuickApplyFindListNode& entry : findList->GetMasterList()) {
      if (const auto rank = ranks.extract(entry.GetText())) rows.emplace_back(rank.mapped(), entry.GetID());
    }
    return InRankOrder(std::move(rows), kLimit);
  }

 private:
  static constexpr std::size_t kLimit = 20;

  /// The menu's own field serves only until a reference is chosen: it may hold a search text, which names no font.
  static KvString ReferenceName(const IFontSource& source) {
    const Ref reference = QuerySession<ISimilarToFontData>();
    if (reference && !reference->GetFontName().IsEmpty()) return reference->GetFontName();
    const Ref field = Query<ITextControlData>(source);
    return field ? field->GetString() : KvString();
  }
};

/// Gives a flat list, the newest first. The styles of a family all count as old as its default face.
class FontFilterArrangeDescOnAddTime final : public IFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    const Ref classifier = QuerySession<IFontClassifier>();
    if (!classifier) return {};

    std::vector<std::pair<os::WallTimePoint::duration, FontRowID>> rows;
    for (const FontRowID family : input.GetChildren(kRoot)) {
      const IKvFont* font = ListedFont(source, family);
      const auto added = font ? classifier->GetTraits(*font).added : std::nullopt;
      if (!added) continue;
      const auto styles = input.GetChildren(family);
      for (const FontRowID row : styles.size() > 1 ? styles : std::span(&family, 1))
        rows.emplace_back(-added->time_since_epoch(), row);
    }
    return InRankOrder(std::move(rows));
  }
};

}  // namespace

BaseFilterPtr CreateLocalFilter(FilterID id) {
  switch (id) {
    case FilterID::kFavorites: return std::make_unique<FontFavoriteFilter>();
    case FilterID::kCloudFonts: return std::make_unique<FontNimbraFilter>();
    case FilterID::kOpenType: return std::make_unique<FontOpenTypeFilter>();
    case FilterID::kSimilar: return std::make_unique<FontSimilarityFilter>();
    default: return nullptr;
  }
}

FilterPtr CreateSearchByNameFilter(KvString text) {
  return text.IsEmpty() ? nullptr : std::make_unique<FontSearchByNameFilter>(std::move(text));
}

FilterPtr CreateRecentlyAddedFilter() { return std::make_unique<FontFilterArrangeDescOnAddTime>(); }
