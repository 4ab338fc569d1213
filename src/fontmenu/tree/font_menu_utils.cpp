#include "fontmenu/font_menu_utils.h"

#include <algorithm>

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/data.h"
#include "folvane/widgets/control_view.h"
#include "plugin/factory.h"

namespace {

constexpr std::string_view kMultipleMasterMark = "MM";

class FontMenuUIUtils final : public CKvUnknown<IFontMenuUIUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  Ref<IKvUnknown> QueryFromOwner(const IKvUnknown& widget, KvIID iid) const override {
    const Ref owner = GetData<IOwnerLink>(QuerySelfOrParentFor<IOwnerLink>(widget)).Lock();
    const Ref found = Query<IKvUnknown>(owner, iid);
    return found ? found : QueryParentFor<IKvUnknown>(widget, iid);
  }

  KvString GetFontDisplayName(const IKvUnknown& widget, FontRowID row) const override {
    const Ref source = ::QueryFromOwner<IFontSource>(widget);
    if (!source) return {};
    const KvString name = source->GetRowFontName(row);
    const FontPtr& font = source->GetRowFont(row);
    return font && !name.Contains(kMultipleMasterMark) ? font->GetFullName() : name;
  }

  Ref<IFontMgr> QueryFontMgr() const override { return QuerySession<IFontMgr>(); }

  FamilyPtr QueryFamilyOfFontName(const KvString& fontName) const override {
    const FontPtr font = QueryFont(fontName);
    return font ? QueryFamilyOfFont(*font) : nullptr;
  }

  FontPtr QueryFont(const KvString& fontName) const override {
    const Ref fonts = QueryFontMgr();
    return fonts ? fonts->QueryFont(fontName) : nullptr;
  }

  bool IsInRecentList(const IKvFont& font) const override {
    return std::ranges::count(GetFontMenuPrefs().recentFonts, font.GetName()) > 0;
  }

  bool HasFavorites() const override {
    const Ref favorites = QuerySessionPreferences<IFavoriteFonts>();
    return favorites && favorites->HasFavorites();
  }

  FamilyPtr QueryFamilyOfFont(const IKvFont& font) const override {
    const Ref fonts = QueryFontMgr();
    return fonts ? fonts->QueryFamily(font.GetFamilyName()) : nullptr;
  }
};
IMPLEMENTATION(FontMenuUIUtils);

}  // namespace
