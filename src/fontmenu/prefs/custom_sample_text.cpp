// The popup's choice of the text that its rows show.

#include "../popup/popup_context.h"
#include "folvane/text/glyph_utils.h"
#include "folvane/text/paragraph.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/views.h"
#include "plugin/factory.h"

namespace {

constexpr int kSelectedTextEntry = 0;
constexpr int kFirstPreset = 2;

/// There while the list is attached: 1 when the sample was picked from a paragraph that a world-ready composer sets.
constexpr SessionDataKey kPickedTextKey{3};

struct PickedText {
  KvString text;
  std::int32_t flag = 0;
};

/// The flag of a sample that begins at `start`.
std::int32_t PickedTextFlag(const ITextModel& story, TextIndex start) {
  const Ref composer = Query<IParagraphComposer>(QueryParagraph(story, ParagraphIndexAt(story, start)));
  return composer && composer->IsWorldReady() ? 1 : 0;
}

/// None when the selection has no text to show. The host's reserved characters and the control characters are no
/// part of what the text says.
std::optional<PickedText> GetSampleTextFromSelection() {
  constexpr TextIndex kLongestSample = 30;
  const Ref selection = QuerySelection<ITextSelection>();
  if (!selection || selection->GetKind() == ITextSelection::Kind::kNothing) return std::nullopt;
  const Ref story = selection->QueryStory();
  const RangeData range = selection->GetRange();
  std::u32string text(story->GetText().substr(range.start, std::min(range.Length(), kLongestSample)));
  std::erase_if(text, [](char32_t character) { return TextChar::IsQ7SpecificChar(character) || character < U' '; });
  KvString sample = KvString(ToUtf8(text)).StripWhiteSpace();
  if (sample.IsEmpty()) return std::nullopt;
  return PickedText{std::move(sample), PickedTextFlag(*story, range.start)};
}

class CustomSampleTextDropDownObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    const int stored = Query<IStringListControlData>(this)->GetIndex(GetFontMenuPrefs().sampleText);
    const bool isPreset = stored >= kFirstPreset;
    if (isPreset) Report(std::to_string(stored));
    const std::int32_t flag = isPreset ? 0 : PickFromLayout();
    QuerySession<FolvaneSessionDataManager>()->Set(kPickedTextKey, flag);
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

  /// Answers the flag of what it picked, 0 when it picked nothing.
  std::int32_t PickFromLayout() {
    const std::optional<PickedText> picked = GetSampleTextFromSelection();
    Store(picked ? picked->text : FontMenuValues::kDefaultSample);
    Report(picked ? "PickedFromLayout" : "SampleShown");
    return picked ? picked->flag : 0;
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
    painter.DrawText(UI_Describe().front(), {kPadding, 0, arrow.left, bounds.bottom},
                     GetItemFontStyle(GetValueItem()).Of({}));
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

  void DoPostCreate() override {
    QYDropDownListView::DoPostCreate();
    // The entry that stands for the selection's own text, whatever that is, looks unlike the preset texts.
    GetNode().SetItemFontStyle(kSelectedTextEntry, "Italic");
  }
};
PERSISTENT_IMPLEMENTATION(CustomSampleTextDropDownView);

}  // namespace
