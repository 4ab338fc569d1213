/*
 * Answers what the font menu's widgets ask about fonts and rows: the font or family behind a name,
 * the text a row shows, whether a row is a separator. Two methods act instead: one fits the
 * enclosing flyout to its content, the other writes the selected name into the edit box. Row
 * questions start at the widget passed in and reach the data through its owner link, while name
 * questions go to the session's font manager. The class has no fields of its own, so each answer
 * reflects the owner, session and preferences at the time of the call.
 */
#include "fontmenu/font_menu_utils.h"

#include <algorithm>

#include "../popup/popup_context.h"
#include "folvane/textpanel/font_observers.h"
#include "plugin/factory.h"

namespace {

constexpr std::string_view kMultipleMasterMark = "MM";

class FontMenuUIUtils final : public CKvUnknown<IFontMenuUIUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  // The owner is asked first. Only if it does not give the interface, or there is no owner left to
  // lock, does the search go up through the widget's parents.
  Ref<IKvUnknown> QueryFromOwner(const IKvUnknown& widget, KvIID iid) const override {
    const Ref owner = GetData<IOwnerLink>(QuerySelfOrParentFor<IOwnerLink>(widget)).Lock();
    const Ref found = Query<IKvUnknown>(owner, iid);
    return found ? found : QueryParentFor<IKvUnknown>(widget, iid);
  }

  KvString GetFontDisplayName(const IKvUnknown& widget, FontRowID row) const override {
    // The leading :: is needed, because inside this class the plain name finds the member above,
    // which is not a template.
    const Ref source = ::QueryFromOwner<IFontSource>(widget);
    if (!source) return {};
    const KvString name = source->GetRowFontName(row);
    const FontPtr& font = source->GetRowFont(row);
    // A row without a font, or one whose name contains the mark, keeps the name its source gave
    // it.
    return font && !name.Contains(kMultipleMasterMark) ? FullNameForInterface(*font) : name;
  }

  Ref<IFontMgr> QueryFontMgr() const override { return QuerySession<IFontMgr>(); }

  /// The font manager knows a family by either form of its name; the interface's script chooses the form.
  FamilyPtr QueryFamilyOfFontName(const KvString& fontName) const override {
    const Ref fonts = QueryFontMgr();
    const FontPtr font = fonts ? fonts->QueryFont(fontName) : nullptr;
    if (!font) return nullptr;
    const bool native = WLocaleSetting::GetLocale().GetUIScript() != 0;
    return fonts->QueryFamily(native ? font->GetNativeFamilyName() : font->GetFamilyName());
  }

  FontPtr QueryFont(const KvString& fontName) const override {
    const Ref fonts = QueryFontMgr();
    return fonts ? fonts->QueryFont(fontName) : nullptr;
  }

  bool IsInRecentList(const IKvFont& font) const override {
    return std::ranges::count(GetFontMenuPrefs().recentFonts, font.GetName()) > 0;
  }

  bool IsSeparatorNode(const IKvUnknown& widget, const NodeID& node) const override {
    const Ref source = ::QueryFromOwner<IFontSource>(widget);
    return source && source->IsSeparatorRow(RowOf(node));
  }

  void UpdateFlyout(const IKvUnknown& widget) const override {
    auto* node = GetNodeOf<qynui::UI_Node>(widget);
    if (auto* flyout = node ? node->UI_FindEnclosing<qynui::UI_SearchResultFlyout>() : nullptr)
      flyout->AdjustToContent();
  }

  void ShowSelectedNameInEditBox(const IKvUnknown& tree) const override {
    const Ref controller = QuerySelfOrParentFor<ITreeViewController>(tree);
    const Ref applies = ::QueryFromOwner<IBoolData>(tree, kAppliesChoiceIID);
    const NodeID selected = controller ? controller->GetSelectedItem() : NodeID();
    if (!selected || !applies) return;
    // The guard must be a named local: a temporary would end before the text is set on the next
    // line.
    const auto notApplied = ScopedApplySwitch(applies, false);
    // The row number of the selected node serves directly as the index into the string list.
    Query<ITextControlData>(applies)->SetString(Query<IStringListControlData>(applies)->GetString(RowOf(selected)));
  }

  bool HasFavorites() const override {
    const Ref favorites = QuerySessionPreferences<IFavoriteFonts>();
    return favorites && favorites->HasFavorites();
  }

  /// The family that the name of the font's family gives, in one lookup: the fill of a list asks for every face.
  FamilyPtr QueryFamilyOfFont(const IKvFont& font) const override {
    const Ref fonts = QueryFontMgr();
    return fonts ? fonts->QueryFamily(font.GetFamilyName()) : nullptr;
  }
};
IMPLEMENTATION(FontMenuUIUtils);

}  // namespace
