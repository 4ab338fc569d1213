/*
 * Builds the text dialogs as trees of pages and forms. A row of a form holds names of controls
 * from controls.cpp or widgets made on the spot, and Form and Page in layout.cpp place them and
 * work out the size. Titled then turns the result into a dialog or a page of one, gives it its
 * title and limits it to CJK. The table at the end ties the finished trees to their view ids.
 */
#include "charpanel/layout.h"
#include "folvane/object/observer.h"
#include "folvane/textpanel/dialogs.h"
#include "plugin/implementation_ids.h"

// The host's small dialogs for CJK text.

namespace charpanel {
namespace {

constexpr std::string_view kPrefix = "dialog-";

// The label goes into the tip, where Form finds it and moves it to a text in front of the box.
// Widgets made in this way keep an empty id, since numbers are handed out in AllControls.
WidgetResource EditBox(std::string_view name, KvString label, ImplementationID observer) {
  return {.boss = kEditBoxWidgetBoss, .name = name, .tip = std::move(label), .with = {{IObserver::kIID, observer}}};
}

// Replaces the boss and text of the widget it is given, so both must be set here and not before
// the call.
WidgetResource Titled(ClassID boss, KvString title, WidgetResource widget) {
  widget.boss = boss;
  widget.text = std::move(title);
  return OnlyInCJK(std::move(widget));
}

WidgetResource Dialog(KvString title, const Rows& rows) {
  return Titled(kTextDialogBoss, std::move(title), Page({Form(kPrefix, rows)}));
}

WidgetResource DialogPage(WidgetID id, std::string_view name, KvString title, const Rows& rows) {
  WidgetResource page = Titled(kDialogPageBoss, std::move(title), Page({Form(kPrefix, rows)}));
  page.id = id;
  // The name is set after the layout and so gets no prefix: it stays "kind-page", while the
  // controls inside become "dialog-bullseye" and the like.
  page.name = name;
  return page;
}

WidgetResource KentenDialog() {
  const Rows kinds{
      {CheckBox("no-kenten", "No Kenten"_key, kCharKentenNoneObserverImpl),
       CheckBox("bullseye", "Bullseye"_key, kCharKentenBullseyeObserverImpl)},
      {CheckBox("black-sesame", "Sesame Dot"_key, kCharKentenBlackSesameObserverImpl),
       CheckBox("black-triangle", "Black Triangle"_key, kCharKentenBlackTriangleObserverImpl)},
      {CheckBox("white-sesame", "White Sesame Dot"_key, kCharKentenWhiteSesameObserverImpl),
       CheckBox("white-triangle", "White Triangle"_key, kCharKentenWhiteTriangleObserverImpl)},
      {CheckBox("fisheye", "Fisheye"_key, kCharKentenFisheyeObserverImpl),
       CheckBox("white-circle", "White Circle"_key, kCharKentenWhiteCircleObserverImpl)},
      {CheckBox("black-circle", "Black Circle"_key, kCharKentenBlackCircleObserverImpl),
       CheckBox("small-white-circle", "Small White Circle"_key, kCharKentenSmallWhiteCircleObserverImpl)},
      {CheckBox("small-black-circle", "Small Black Circle"_key, kCharKentenSmallBlackCircleObserverImpl),
       CheckBox("custom-kenten", "Custom Mark"_key, kCharKentenCustomObserverImpl)},
  };
  const Rows custom{{EditBox("kenten-character", "Mark Character"_key, kKentenCharacterObserverImpl)}};
  // Both pages have their origin at 0, 0 and the dialog gets no frame of its own, so the sizes are
  // found on the pages.
  return Titled(kTextDialogBoss, "Kenten"_key,
                {.id = kKentenDialogWidgetID,
                 .children = {DialogPage(kKentenKindPageWidgetID, "kind-page", "Kenten Kind"_key, kinds),
                              DialogPage(kCustomKentenPageWidgetID, "custom-page", "Custom Mark"_key, custom)}});
}

WidgetResource GridDialog() {
  const Rows alignments{
      {CheckBox("roman-baseline", "Roman Baseline"_key, kCharHangBaselineObserverImpl),
       CheckBox("em-bottom", "Em Box Bottom"_key, kCharHangEmBottomObserverImpl)},
      {CheckBox("em-top", "Em Box Top"_key, kCharHangEmTopObserverImpl),
       CheckBox("icf-top", "ICF Top"_key, kCharHangICFTopObserverImpl)},
      {CheckBox("em-center", "Em Box Center"_key, kCharHangEmCenterObserverImpl),
       CheckBox("icf-bottom", "ICF Bottom"_key, kCharHangICFBottomObserverImpl)},
  };
  // Two forms make two parts with a gap between them. The first row is as high as a field row
  // because the jidori field is in it, although the check box beside it needs less.
  return Titled(kTextDialogBoss, "Grid and Alignment"_key,
                Page({Form(kPrefix, {{"grid-jidori", "grid-tracking"}}), Form(kPrefix, alignments)}));
}

WidgetResource MojikumiDialog() {
  // The pages have an empty id and can be told apart by name. Their controls are further copies of
  // those in the panel, with the same ids but names such as "dialog-tsume".
  return Titled(kMojikumiDialogBoss, "Mojikumi"_key,
                {.children = {DialogPage({}, "basic-page", "Basic Settings"_key, {{"aki-before"}, {"aki-after"}}),
                              DialogPage({}, "detailed-page", "Detailed Settings"_key,
                                         {{"tsume"}, {"jidori"}, {"proportional-metrics"}})}});
}

// A dialog with one check box is a column wide plus kDialogMargin on both sides, and one row high
// plus the same margins.
const ViewTable kViews{
    {kTatechuyokoDialog, Dialog("Tatechuyoko"_key, {{"tatechuyoko"}})},
    {kWarichuDialog, Dialog("Warichu"_key, {{"warichu"}})},
    {kRubyDialog, Dialog("Ruby"_key, {{EditBox("ruby-text", "Ruby Text"_key, kRubyTextObserverImpl)}, {"no-ruby"}})},
    {kKentenDialog, KentenDialog()},
    {kGridDialog, GridDialog()},
    {kMojikumiDialog, MojikumiDialog()},
};

}  // namespace
}  // namespace charpanel
