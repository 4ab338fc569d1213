// What the pointer does to a row of the popup and to the buttons in it.

#include "folvane/cloud/browser.h"
#include "folvane/object/command.h"
#include "folvane/widgets/popup_controls.h"
#include "font_flyout.h"
#include "fontmenu/browsing_prefs.h"
#include "fontmenu/font_page.h"
#include "plugin/factory.h"

using qynui::IsUserStartingDrag;
using qynui::MouseEvent;

namespace {

WidgetID WidgetIDOf(AnyInterface widget) { return Query<IControlView>(widget)->GetWidgetID(); }

using MousePositionData = CValueData<IMousePositionData>;
IMPLEMENTATION(MousePositionData);

/// Lets the selection follow the pointer onto a row, but not because rows have moved under a pointer at rest. The tree
/// keeps the pointer's last position.
class HiliteMouseRollOver final : public CKvUnknown<IMouseRollOver> {
 public:
  using CKvUnknown::CKvUnknown;

  void RollIn() override {
    if (std::exchange(isRolledIn_, true)) return;
    rolledOnto_ = GetData<ITreeNodeIDData>(this);
    const Ref tree = QueryParentFor<ITreeViewController>(this);
    if (const Ref position = Query<IMousePositionData>(tree)) {
      const KvPoint now = qynui::GetPointerPosition();
      if (position->Get() == now) return;
      position->Set(now);
    }
    const Ref row = Query<IControlView>(this);
    if (!tree || !row->IsEnabled()) return;
    // One row at a time: selecting replaces the selection.
    tree->Select(rolledOnto_);
    row->Invalidate();
  }

  /// Scrolling far can give the row under the pointer another node, with no roll-out: the pointer then moves onto
  /// that node as if it had rolled onto the row.
  void RollMove() override {
    if (isRolledIn_ && GetData<ITreeNodeIDData>(this) != rolledOnto_) {
      RollOut();
      RollIn();
    }
    SetData<IMousePositionData>(QueryParentFor<ITreeViewController>(this), qynui::GetPointerPosition());
  }

  void RollOut() override { isRolledIn_ = false; }

 private:
  bool isRolledIn_ = false;
  NodeID rolledOnto_;  ///< The row's node when the pointer rolled onto it.
};
IMPLEMENTATION(HiliteMouseRollOver);

class QYFontSearchTreeNodeEH final : public TreeNodeEventHandler {
 public:
  using TreeNodeEventHandler::TreeNodeEventHandler;

  bool LButtonDn(const MouseEvent& event) override {
    if (IsUserStartingDrag(event)) return false;
    if (const FontRow row(this); IsCloudRow(row.ID()) && !IsAvailable(row.FontName())) {
      FontFlyout::Of(this)->ShowNotice("ClickActivateToActivateFonts"_key);
      return false;
    }
    return TreeNodeEventHandler::LButtonDn(event);
  }

 private:
  static bool IsAvailable(const KvString& name) {
    if (IsExploring()) return IVellocUtils::Get()->GetFontStatus(name.Utf8()) == IVellocUtils::FontStatus::kSynced;
    return QuerySession<IFontMgr>()->QueryFont(name) != nullptr;
  }

  bool HandleRowChosen(const MouseEvent&) override {
    const Ref menu = QueryDropDown(this);
    SetData<IBoolData>(menu, true, kChoiceMadeIID);
    QueryParentFor<IWindow>(this)->CloseWindow();
    // The box keeps the focus, with its text selected so that typing starts the next search.
    Query<IEditBoxAttributes>(menu)->SetSelection(0, IEditBoxAttributes::kEndOfText);
    return true;
  }
};
IMPLEMENTATION(QYFontSearchTreeNodeEH);

/// Shows the fonts that are like the widget's row.
void ApplySimilarFilter(const IKvUnknown& widget, FilterIDs filters, const std::string& tabName) {
  const Ref manager = QueryFromOwner<IFontFilterManager>(widget);
  if (!manager) return;
  QuerySession<ISimilarToFontData>()->SetFontName(FontRow(widget).FontName());
  {
    const FontPopupChange change(manager);
    CmdUtils::Process<IActiveFontFilterListData>(kSetActiveFontFilterListCmdBoss,
                                                 [&](auto& list) { list.SetFilterIDs(std::move(filters)); });
  }
  manager->ApplyFilters();
  IVellocUtils::Get()->LogAnalytics(tabName, "FindSimilarApplid");
}

/// For the star, and for the similar-fonts button of an installed font.
class FontTreeNodeFavoriteIconEH : public EyeballCheckboxEventHandler {
 public:
  using EyeballCheckboxEventHandler::EyeballCheckboxEventHandler;

  bool MouseDrag(const MouseEvent&) override { return true; }

  bool LButtonDn(const MouseEvent& event) override {
    if (IsUserStartingDrag(event)) return false;
    if (WidgetIDOf(this) != kRowSimilarWidgetID) return EyeballCheckboxEventHandler::LButtonDn(event);
    ApplySimilarFilter(*this, {FilterID::kFindTab, FilterID::kSimilar}, "FindTab");
    return true;
  }

 protected:
  void ToggleIcon() override {
    const Ref state = Query<ITriStateControlData>(this);
    Query<IControlView>(this)->SetRsrcID(state->IsSelected() ? kStarOffIcon : kStarOnIcon);
    state->Select(!state->IsSelected());
  }
};
IMPLEMENTATION(FontTreeNodeFavoriteIconEH);

class VellocFontFavbuttonWidgetEH final : public FontTreeNodeFavoriteIconEH {
 public:
  using FontTreeNodeFavoriteIconEH::FontTreeNodeFavoriteIconEH;

  bool LButtonDn(const MouseEvent& event) override {
    return RefuseIfOffline(this) || FontTreeNodeFavoriteIconEH::LButtonDn(event);
  }

 private:
  void ToggleIcon() override {
    IVellocUtils::Get()->ToggleFamilyFavorite(FontRow(this).FontName().Utf8());
    FontTreeNodeFavoriteIconEH::ToggleIcon();
  }
};
IMPLEMENTATION(VellocFontFavbuttonWidgetEH);

class VellocFontSimilarityButtonWidgetEH final : public FontTreeNodeFavoriteIconEH {
 public:
  using FontTreeNodeFavoriteIconEH::FontTreeNodeFavoriteIconEH;

  bool LButtonDn(const MouseEvent&) override {
    if (!RefuseIfOffline(this)) ApplySimilarFilter(*this, {FilterID::kSimilar, FilterID::kExploreTab}, "ExploreTab");
    return true;
  }
};
IMPLEMENTATION(VellocFontSimilarityButtonWidgetEH);

class FontTreeNodeFavoriteIconObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override { Observe(this, ITriStateControlData::kIID); }

  /// Only a star that went on or off says anything about the favourites.
  void Update(const Notification& notification) override {
    if (notification.change != kTrueStateMsg && notification.change != kFalseStateMsg) return;
    const FamilyPtr family = FontRow(this).Family();
    if (!family) return;
    const bool favorite = notification.change == kTrueStateMsg;
    const FontPopupChange change(QueryDropDown(this));
    SetFavoriteFont(*family, favorite);
    if (favorite) FontFlyout::Of(this)->LogFirstUse(FontFlyout::Use::kFavorite);
  }
};
IMPLEMENTATION(FontTreeNodeFavoriteIconObserver);

/// The type icon of a Type 1 font leads to a help page.
class FontTypeIconEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent&) override {
    if (FontRow(this).IsType1())
      UtilsBoss::QueryUtils<IBrowserUtils>()->OpenPage(IBrowserUtils::Site::kHelp, "/go/type_1");
    return true;
  }
};
IMPLEMENTATION(FontTypeIconEH);

class HandCustomPointerCursorProvider final : public CKvUnknown<ICursorProvider> {
 public:
  using CKvUnknown::CKvUnknown;

  qynui::Cursor GetCursor() const override {
    return FontRow(this).IsType1() ? qynui::Cursor::kHand : qynui::Cursor::kArrow;
  }
};
IMPLEMENTATION(HandCustomPointerCursorProvider);

/// For the cloud icon and the more-about icon.
class FontTypeIconEventHandler final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent&) override {
    if (RefuseIfOffline(this)) return true;
    if (IsAlternateLayout() || IsActive(FilterID::kFindTab)) return false;

    // Read now: while the alert is open the row may be given to another font.
    const FontRow row(this);
    const std::string name = row.FontName().Utf8();
    const bool isFamily = row.SyncsAsFamily();
    const Ref cloud = IVellocUtils::Get();
    if (WidgetIDOf(this) == kRowMoreAboutWidgetID) {
      UtilsBoss::QueryUtils<IBrowserUtils>()->OpenPage(IBrowserUtils::Site::kFontPages,
                                                       EncodePathSegment(cloud->GetFamilySlug(name)));
      cloud->LogAnalytics("ExploreTab", "MoreInfoClicked");
      return true;
    }

    const Ref prefs = QuerySessionPreferences<IVisualFontBrowsingPrefs>();
    if (!prefs) return true;
    const Ref menu = QueryDropDown(this);
    if (prefs->GetDontShowSyncAlert() || cloud->IsSynced(name, isFamily) ||
        ShowSyncAlert(menu, *prefs, cloud->GetSyncFontCount(name, isFamily))) {
      cloud->SyncOrUnsync(name, isFamily);
      if (menu) Query<IControlView>(menu->GetPopup())->Invalidate();
    }
    return true;
  }

 private:
  /// Answers whether the user confirmed, and then stores their wish not to be asked again. Outside a popup there is no
  /// question, and no yes.
  static bool ShowSyncAlert(const Ref<QYSearchableDropDownListView>& menu, const IVisualFontBrowsingPrefs& prefs,
                            int count) {
    qynui::UI_SearchResultFlyout* flyout = FindFlyout(menu);
    if (!flyout) return false;

    const auto keptOpen = flyout->KeepOpen();
    const auto answer =
        qynui::UI_MessageBox{.title = "#KYT_ApplicationName"_key,
                             .message = count < 2 ? "VellocSingleFontSyncAlertMsg"_key
                                                  : "VellocFontSyncAlertMsg"_key.With({std::to_string(count)}),
                             .cancel = "Cancel"_key,
                             .checkBox = "kDontShowAgainStr"_key}
            .RunModal();
    if (!answer.accepted) return false;

    const FontPopupChange change(menu);
    CmdUtils::Process<IVisualFontBrowsingPrefs>(kSetVisualFontBrowsingPrefsCmdBoss, [&](auto& changed) {
      prefs.CopyTo(changed);
      changed.SetDontShowSyncAlert(answer.checked);
    });
    return true;
  }
};
IMPLEMENTATION(FontTypeIconEventHandler);

class FontFavIconTip final : public CKvUnknown<ITip> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetTipText() const override {
    const WidgetID id = WidgetIDOf(this);
    if (id == kRowSimilarWidgetID) return "Filter by Similar Fonts"_key;
    if (id == kRowStarWidgetID)
      return Query<ITriStateControlData>(this)->IsSelected() ? "RemoveFromFavTip"_key : "AddToFavTip"_key;
    return id == kRowTypeIconWidgetID && FontRow(this).IsType1() ? "Type1EOLWarning"_key : KvString();
  }
};
IMPLEMENTATION(FontFavIconTip);

class VLFontSyncUnsyncButtonTip final : public CKvUnknown<ITip> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetTipText() const override {
    if (WidgetIDOf(this) == kRowMoreAboutWidgetID) return "kMoreAboutFontTip"_key;
    const FontRow row(this);
    return IVellocUtils::Get()->GetNodeTip(row.FontName().Utf8(), row.SyncsAsFamily());
  }
};
IMPLEMENTATION(VLFontSyncUnsyncButtonTip);

}  // namespace
