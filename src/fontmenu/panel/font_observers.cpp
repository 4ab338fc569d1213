/*
 * Carries font families and styles between the widgets of the text panels and the text target.
 * Most observers here extend a shared one: `TargetToWidget` shows what the target has, and
 * `WidgetToTarget` applies what the widget says. Some add a step of their own, such as passing a
 * style on to the style widget, leaving out fonts or storing what the style rows need. Another
 * observer follows the preferences and switches a panel between its preview and plain widgets. The
 * small classes at the end name the parts of the combo boxes and answer the name of the family on
 * show.
 */
#include "folvane/textpanel/font_observers.h"

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/field.h"
#include "fontmenu/font_widgets.h"
#include "plugin/factory.h"
#include "plugin/observers.h"
#include "style_axis_table.h"

namespace {

/// For a family widget whose entries may name a style too.
class CFontFamilyStyleObserver final : public LogsUse<CFontFamilyObserver> {
 public:
  using LogsUse::LogsUse;

 private:
  bool WidgetToTarget(ITextTargetAttributes& target) override {
    const Ref styleName = Query<IStyleNameData>(this);
    // Read before the base class applies the family, so that nothing this sets off in the widget
    // can change the style that was asked for.
    const KvString style = styleName ? styleName->GetText() : KvString();
    const bool applied = CFontFamilyObserver::WidgetToTarget(target);
    if (!style.IsEmpty()) ApplyThroughStyleWidget(style, target);
    // Reports on the family alone. The style is applied even when this is false.
    return applied;
  }

  // Applies the style by writing it into the plain style widget and having that widget's observer
  // act as if it had been changed there. Does nothing when the panel has no such widget.
  void ApplyThroughStyleWidget(const KvString& style, ITextTargetAttributes& target) {
    const Ref observer = RelatedWidget<IObserver>(this, kPlainStyleWidgetID);
    const Ref text = Query<ITextControlData>(observer);
    if (!text) return;
    // Remembered so that the observer is left as it was found: one that was already attached must
    // not be detached at the end.
    const bool wasAttached = Query<ISubject>(QueryTargetServer())->IsAttached(*observer, kTextTargetProtocol);
    if (!wasAttached) observer->AutoAttach();
    // Follows the attaching, which could refresh the widget and overwrite the text. It is silent
    // because the `Update` below applies the style; a notification could apply it a second time.
    text->SetString(style, Notify::kNo);
    // Hands on the caller's target, so family and style go to the same text.
    observer->Update({kWidgetToTargetMsg, kTextTargetProtocol, Query<ISubject>(this).Get(), &target});
    if (!wasAttached) observer->AutoDetach();
  }
};
IMPLEMENTATION(CFontFamilyStyleObserver);

using WCharFontFamilyObserver = CFontFamilyObserver;
IMPLEMENTATION(WCharFontFamilyObserver);

/// Lists only the fonts that the document uses.
class FindTextFontFamilyObserver final : public CFontFamilyObserver {
 public:
  using CFontFamilyObserver::CFontFamilyObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    // The order matters: `SkipFont` reads `used_`, so the document's list must be fetched and
    // brought up to date before `Init` fills the widget, and the widget must be filled before the
    // base class shows the target's font in it.
    used_ = Query<IDocumentFontList>(QueryActiveStory());
    if (used_) used_->Update();
    Init();
    return CFontFamilyObserver::TargetToWidget(target);
  }

  // Without a document font list, no font is skipped.
  bool SkipFont(const IKvFont& font) const override { return used_ && !used_->Contains(font); }

  Ref<IDocumentFontList> used_;
};
IMPLEMENTATION(FindTextFontFamilyObserver);

/// Also keeps what the rows of an owner-drawn style list need.
class WODFontStyleObserver final : public LogsUse<CFontStyleObserver> {
 public:
  explicit WODFontStyleObserver(IKvUnknown* boss) : LogsUse(boss) {}
  // The table is not a member but is reached through a function, so it outlives the observer
  // unless it is emptied here.
  ~WODFontStyleObserver() override { StyleAxisTable().clear(); }

  void AutoAttach() override {
    SetData<IUIDListData>(this, {});
    CFontStyleObserver::AutoAttach();
  }

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const bool changed = CFontStyleObserver::TargetToWidget(target);
    UIDList families;
    // In a closed window the families are not gathered, but the empty list is still stored below,
    // so none from an earlier target remain.
    if (Query<QYControlView>(this)->IsInOpenWindow()) {
      for (const Attribute& family : target.GetAttributes(GetData<IFontAttrClassData>(this).family))
        families.push_back(family.As<UID>());
    }
    SetData<IUIDListData>(this, std::move(families));
    return changed;
  }

  bool InitMenuStuff(const std::vector<KvString>& styles) override {
    const bool filled = CFontStyleObserver::InitMenuStuff(styles);
    if (const Ref romanNames = Query<IStringListControlData>(this, kRomanStyleNamesIID)) {
      // Style names are never translated. One with coordinates begins with the name of its nearest instance.
      romanNames->Clear();
      // Adds one name for each style, which keeps the two lists row for row. If "Bold (650)" is in
      // the axes table it becomes "Bold"; a style that is not in the table keeps its whole name,
      // brackets included.
      for (const KvString& style : styles)
        romanNames->AddString(GetExtraAxesInfo().contains(style) ? style.Before(" (") : style);
    }
    // Taken after the base class has worked through `styles`, so that the table matches the rows
    // just made.
    StyleAxisTable() = GetExtraAxesInfo();
    return filled;
  }
};
IMPLEMENTATION(WODFontStyleObserver);

/// Applies nothing. It takes its list's mark away, once, when the target has no single font.
class CharFontObserver final : public BoundObserver<TextTargetObserver, {.attribute = attr::kFontFamily}> {
 public:
  using BoundObserver::BoundObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const Ref controller = Query<IDropDownListController>(this);
    // Both must be single: one family in two styles does not count as one font.
    const bool oneFont = target.GetOnly(attr::kFontFamily) && target.GetOnly(attr::kFontStyle);
    if (!controller || oneFont || remembered_.IsEmpty()) return false;
    remembered_ = {};
    controller->Deselect(Notify::kNo);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes&) override {
    // Leaves the target alone and only answers whether a row with some text is selected.
    const Ref controller = Query<IDropDownListController>(this);
    if (!controller || controller->GetSelected() == IDropDownListController::kNoSelection) return false;
    return !Query<IStringListControlData>(this)->GetString(controller->GetSelected()).IsEmpty();
  }

  KvString remembered_ = "???";
};
IMPLEMENTATION(CharFontObserver);

class FontPanelPrefObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(GetSessionPreferences(), IFontMenuPrefs::kIID);
    // Needed once on attaching, because `Update` runs only when a notification comes.
    LayOut();
  }

  void Update(const Notification&) override {
    // Passed over only if the preview was on and still is, as after a change of its size; the same
    // widgets stay then. Any other case lays out again.
    if (!(preview_ && GetFontMenuPrefs().preview)) LayOut();
  }

 private:
  void LayOut() {
    preview_ = GetFontMenuPrefs().preview;
    for (const WidgetID id : {kPreviewFamilyWidgetID, kPreviewStyleWidgetID}) Offer(id, preview_);
    for (const WidgetID id : {kPlainFamilyWidgetID, kPlainStyleWidgetID}) Offer(id, !preview_);
  }

  // A panel may lack some of the four widgets; those are skipped. A widget is disabled as well as
  // hidden.
  void Offer(WidgetID id, bool offered) const {
    const Ref widget = FindWidget(this, id);
    if (!widget) return;
    widget->Enable(offered);
    widget->Show(offered);
  }

  bool preview_ = false;
};
IMPLEMENTATION(FontPanelPrefObserver);

// The classes are template arguments, so each pairing is a type of its own that can be registered
// by name.
template <ClassID dropDown, ClassID editBox>
class ComboboxAttributes final : public CKvUnknown<IComboboxAttributes> {
 public:
  using CKvUnknown::CKvUnknown;

  ClassID GetDropDownClass() const override { return dropDown; }
  ClassID GetEditBoxClass() const override { return editBox; }
};

using CharFontFamilyCBAttributes = ComboboxAttributes<kFontFamilyDropDownBoss, kFontFamilyEditBoxBoss>;
using WODCharFontFamilyCBAttributes = ComboboxAttributes<kWODFontFamilyDropDownBoss, kFontFamilyEditBoxBoss>;
using WODCharFontStyleCBAttributes = ComboboxAttributes<kWODFontStyleDropDownBoss, kEditBoxWidgetBoss>;
IMPLEMENTATION(CharFontFamilyCBAttributes);
IMPLEMENTATION(WODCharFontFamilyCBAttributes);
IMPLEMENTATION(WODCharFontStyleCBAttributes);

class MMFamilyPSNameData final : public CKvUnknown<IMMFamilyPSNameData> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetMMFamilyPSName() const override {
    const Ref text = FindWidget<ITextControlData>(this, kPreviewFamilyWidgetID);
    const Ref source = FindWidget<IFontSource>(text, kFieldDropDownWidgetID);
    // Text that matches no row, such as a half-typed name, gives an empty answer.
    const auto row = source ? source->FindRow(text->GetString()) : std::nullopt;
    if (!row) return {};
    const KvString name = source->GetRowFontName(*row);
    const FontPtr& font = source->GetRowFont(*row);
    // Unlike `PreviewFontNameForRow`, which uses the full name, this takes the PostScript name.
    return IsMultipleMasterName(name) || !font ? name : font->GetName();
  }
};
IMPLEMENTATION(MMFamilyPSNameData);

}  // namespace
