// The popup's choice of the text that its rows show.

#include "../popup/popup_context.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/views.h"
#include "plugin/factory.h"

namespace {

constexpr int kSelectedTextEntry = 0;
constexpr int kFirstPreset = 2;

/// There while the list is attached: 1 when the sample was picked from the story.
constexpr SessionDataKey kPickedTextKey{3};

/// Empty when the selection has no text to show.
KvString GetSampleTextFromSelection() {
  constexpr TextIndex kLongestSample = 30;
  const Ref selection = QuerySelection<ITextSelection>();
  if (!selection || selection->GetKind() == ITextSelection::Kind::kNothing) return {};
  const RangeData range = selection->GetRange();
  std::u32string text(selection->QueryStory()->GetText().substr(range.start, std::min(range.Length(), kLongestSample)));
  std::erase_if(text, [](char32_t character) { return character < U' '; });
  return KvString(ToUtf8(text)).StripWhiteSpace();
}

class CustomSampleTextDropDownObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    const int stored = Query<IStringListControlData>(this)->GetIndex(GetFontMenuPrefs().sampleText);
    const bool isPreset = stored >= kFirstPreset;
    if (isPreset) Report(std::to_string(stored));
    const bool picked = !isPreset && PickFromLayout();
    QuerySession<FolvaneSessionDataManager>()->Set(kPickedTextKey, std::int32_t{picked});
    Query<IDropDownListController>(this)->Select(isPreset ? stored : kSelectedTextEntry, Notify::kNo);
    Observe(this, IStringListControlData::kIID);
  }

  void AutoDetach() override {
    CObserver::AutoDetach();
    QuerySession<FolvaneSessionDataManager>()->Remove(kPickedTextKey);
  }

  void Update(const Notification&) override {
    const int entry = Query<IDropDownListController>(this)->GetSelected();
    if (entry == kSelectedTextEntry) PickFromLayout();
    if (entry < kFirstPreset) return;
    Store(Query<IStringListControlData>(this)->GetString(entry));
    Report(std::to_string(entry));
  }

 private:
  static void Report(const std::string& value) { IVellocUtils::Get()->LogAnalytics("SampleText", value); }

  bool PickFromLayout() {
    const KvString text = GetSampleTextFromSelection();
    Store(text.IsEmpty() ? FontMenuValues::kDefaultSample : text);
    Report(text.IsEmpty() ? "SampleShown" : "PickedFromLayout");
    return !text.IsEmpty();
  }

  void Store(const KvString& text) {
    const FontPopupChange change(QueryDropDown(this));
    ChangeFontMenuPrefs([&](FontMenuValues& values) { values.sampleText = text; });
  }
};
IMPLEMENTATION(CustomSampleTextDropDownObserver);

/// A line under the text, in place of a field's box.
class UnderlinedListBox final : public qynui::UI_PopupListBox {
 public:
  void UI_Draw(qynui::Painter& painter) override {
    constexpr KvReal kLineWidth = 2;
    constexpr KvReal kPadding = 4;
    const KvRect bounds = UI_GetBounds();
    const KvRect arrow{bounds.right - theme::kIconSize, 0, bounds.right, bounds.bottom};
    painter.DrawText(UI_Describe().front(), {kPadding, 0, arrow.left, bounds.bottom});
    painter.DrawIcon("chevron-down", arrow);
    painter.FillRect({0, bounds.bottom - kLineWidth, bounds.right, bounds.bottom},
                     UI_IsHovered() ? theme::kBorderHovered : theme::kBorder);
  }
};

class CustomSampleTextDropDownView final : public QYDropDownListView {
 public:
  explicit CustomSampleTextDropDownView(IKvUnknown* boss) : QYDropDownListView(boss) {
    Set_UI_Node(std::make_shared<UnderlinedListBox>());
    GetNode().SetWantsKeyboardFocus(false);
    GetNode().NotifyWhenChanged([this] { OpenList(); });
  }
};
PERSISTENT_IMPLEMENTATION(CustomSampleTextDropDownView);

}  // namespace
