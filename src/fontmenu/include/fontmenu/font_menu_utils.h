#pragma once

#include "folvane/fontmenu/font_source.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/locale.h"
#include "folvane/object/session.h"

class NodeID;

/// The searchable font menu: its font source, both trees, the find list and the filter manager.
inline constexpr ClassID kFontMenuBoss = NamedID("FontMenuBoss");

/// The font menu's toolbox. A utility. What is missing on the way gives the neutral answer.
class IFontMenuUIUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x690A};

  /// The interface of the boss that opened the popup which `widget` is in; failing that, of the nearest of the
  /// widget's parents that has it.
  virtual Ref<IKvUnknown> QueryFromOwner(const IKvUnknown& widget, KvIID iid) const = 0;

  /// Empty when the owner's font source has no such row.
  virtual KvString GetFontDisplayName(const IKvUnknown& widget, FontRowID row) const = 0;

  virtual Ref<IFontMgr> QueryFontMgr() const = 0;
  virtual FamilyPtr QueryFamilyOfFontName(const KvString& fontName) const = 0;
  virtual FontPtr QueryFont(const KvString& fontName) const = 0;
  virtual bool IsSeparatorNode(const IKvUnknown& widget, const NodeID& node) const = 0;
  virtual bool IsInRecentList(const IKvFont& font) const = 0;

  /// Lets the popup that `widget` is in adjust to the rows that it has now.
  virtual void UpdateFlyout(const IKvUnknown& widget) const = 0;

  /// Puts the text of the tree's selected row into the menu's box, without applying it.
  virtual void ShowSelectedNameInEditBox(const IKvUnknown& tree) const = 0;

  virtual bool HasFavorites() const = 0;
  virtual FamilyPtr QueryFamilyOfFont(const IKvFont& font) const = 0;
};

/// The full name by which a face is shown and drawn: its native name under a Japanese interface, where it has one.
inline KvString FullNameForInterface(const IKvFont& font) {
  const bool japanese = WLocaleSetting::GetLocale().GetUILanguage() == KvLocaleId::Language::kJapanese;
  return japanese && font.HasNativeNames() ? font.GetNativeFullName() : font.GetFullName();
}

/// `IFontMenuUIUtils::QueryFromOwner`, typed.
template <class T>
Ref<T> QueryFromOwner(AnyInterface widget, KvIID iid = T::kIID) {
  const Ref utils = UtilsBoss::QueryUtils<IFontMenuUIUtils>();
  return utils && widget ? Query<T>(utils->QueryFromOwner(*widget.Get(), iid), iid) : nullptr;
}
