/*
 * Keeps the font family and style widgets in step with the text target and turns what is chosen in
 * them into font changes. Both observers sort notifications in Update: a change in the target or
 * the installed fonts leads to TargetToWidget, and a change in the widget leads to WidgetToTarget.
 * Entries are resolved to an installed family and style, and where the target is a selection of
 * several runs each run gets its own edit, so that mixed styles survive a change of family. A run
 * that gets another font loses its design coordinates and glyph override. SelectionEditsForFont
 * and ApplyCharacterStyle follow the same rules without a widget.
 */
#include "folvane/textpanel/font_observers.h"

#include <cmath>
#include <set>

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/implementations.h"
#include "folvane/object/timer.h"
#include "folvane/text/selection.h"
#include "folvane/ui/window.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/views.h"

namespace {

constexpr int kBoldWeight = 700;
constexpr int kCoordinateDecimals = 2;

const StringTable kStrings{
    {"Change Font", "", "フォントの変更"},
    {"The font “^1” is not installed.", "", "フォント「^1」はインストールされていません。"},
    {"This font has no style “^1”.", "", "このフォントにスタイル「^1」はありません。"},
};

Ref<IFontMgr> Fonts() { return QuerySession<IFontMgr>(); }

// The bracket is also a signal: Complain stays silent about an entry that starts with one, so a
// missing font that is shown and then read back raises no alert.
KvString MarkedAsMissing(const KvString& name) { return "[" + name + "]"; }

/// Once the edit is over, because an alert runs the event loop.
void Complain(const KvString& message, const KvString& entry) {
  // The finished text is captured by value because the lambda runs after the entry is gone.
  if (!entry.IsEmpty() && !entry.StartsWith("["))
    RunLater([text = message.With({entry})] { CAlert::ErrorAlert(text); });
}

// An editable text wins over a list, so a field with both is read as typed. A widget with neither
// gives an empty entry.
KvString EntryOf(const IKvUnknown& widget) {
  if (const Ref text = Query<ITextControlData>(widget)) return text->GetString().StripWhiteSpace();
  const Ref list = Query<IStringListControlData>(widget);
  const Ref controller = Query<IDropDownListController>(widget);
  return list && controller ? list->GetString(controller->GetSelected()) : KvString();
}

// Shows the entry without notifying, because a notification would come back through Update as if
// the user had chosen it.
void ShowEntry(const IKvUnknown& widget, const KvString& entry) {
  if (const Ref text = Query<ITextControlData>(widget)) return text->SetString(entry, Notify::kNo);
  const Ref list = Query<IStringListControlData>(widget);
  const Ref controller = Query<IDropDownListController>(widget);
  if (list && controller) controller->Select(list->GetIndex(entry), Notify::kNo);
}

/// Before its rows move: a click in the open list would choose another row than it shows.
void CloseListOf(const IKvUnknown& field) {
  if (const Ref list = FindWidget<QYDropDownListView>(field, kFieldDropDownWidgetID)) list->CloseList();
}

// The family is null when an entry names nothing that is installed.
struct NamedFont {
  FamilyPtr family;
  KvString style;  ///< Empty for the family as a whole.
};

// Tries the strictest reading first. The first part of the split entry is looked up as a family,
// with the last part as style if there is more than one; then the whole entry is looked up as a
// font name; last, it is compared with the family names without regard to case, so "garamond"
// finds "Garamond". The style is not checked here, so callers must ask the family whether it has
// it.
NamedFont ResolveEntry(const KvString& entry) {
  const Ref fonts = Fonts();
  const auto parts = UtilsBoss::QueryUtils<IFontNameUtils>()->Split(entry);
  if (parts.empty()) return {};
  if (FamilyPtr family = fonts->QueryFamily(parts.front())) return {family, parts.size() > 1 ? parts.back() : ""};
  if (const FontPtr font = fonts->QueryFont(entry))
    return {fonts->QueryFamily(font->GetFamilyName()), font->GetStyleName()};

  const auto families = fonts->GetFamilies();
  const auto found = std::ranges::find(families, entry.ToUpper(), [](auto& any) { return any->GetName().ToUpper(); });
  return {found == families.end() ? nullptr : *found, {}};
}

/// All that is known of a font that is not installed is its style's name.
IKvFont::Info LookOf(const FontReference& font) {
  // A missing font is judged by its style's name: "Bold Oblique" becomes italic with weight 700,
  // while "Medium" keeps the default weight. "SemiBold" counts as bold as well, because it
  // contains the word.
  if (const FontPtr face = Fonts()->QueryFace(font.family, font.style)) return face->GetInfo();
  const KvString name = font.style.ToUpper();
  IKvFont::Info look{.style = font.style, .italic = name.Contains("ITALIC") || name.Contains("OBLIQUE")};
  if (name.Contains("BOLD")) look.weight = kBoldWeight;
  return look;
}

KvString NearestStyle(const IFontFamily& family, const FontReference& former) {
  // A style of the same name is kept whenever the family has one; only otherwise does the look of
  // the former font decide.
  return family.QueryFace(former.style) ? former.style : family.QueryNearestFace(LookOf(former))->GetStyleName();
}

/// Coordinates and glyph numbers mean something only in the font that they were chosen for.
AttributeBossList AttributesOf(const FontReference& font) {
  return {{attr::kFontFamily, font.family},
          {attr::kFontStyle, font.style},
          {attr::kDesignAxes, {}},
          {attr::kGlyphOverride, kNoGlyphOverride}};
}

/// Gives each run of the selection what `change` answers for it, at once.
template <class Change>
bool EditEachRun(Change change) {
  // An empty answer from `change` leaves its run alone. The edits are collected first and go out
  // as one command, and the result is false both when there was nothing to edit and when the
  // command failed.
  std::vector<AttributeEdit> edits;
  for (const AttributeRun& run : QuerySelection<ITextAttributeSuite>()->GetRuns()) {
    if (AttributeBossList attributes = change(run); !attributes.IsEmpty())
      edits.push_back({run.range, std::move(attributes)});
  }
  return !edits.empty() && CmdUtils::ProcessCommand(QueryActiveStory()->ApplyCmd(std::move(edits)));
}

/// The same through the target where that is possible: it gives all of its text the same values.
template <class Change>
bool ChangeEachRun(ITextTargetAttributes& target, Change change) {
  const auto runs = QuerySelection<ITextAttributeSuite>()->GetRuns();
  // Several runs may need different values, which the target cannot give them, so they are edited
  // one by one.
  if (runs.size() != 1) return EditEachRun(change);
  bool applied = false;
  // The operator does not short-circuit, so every attribute is applied even after one has
  // succeeded.
  for (const Attribute& attribute : change(runs.front())) applied |= target.ApplyAttribute(attribute);
  return applied;
}

bool ApplyFamily(ITextTargetAttributes& target, const IFontFamily& family) {
  const UID uid = Fonts()->GetFamilyUID(family.GetName());
  if (target.IsSelection()) {
    // The style is worked out for each run from its own former font, so bold words in regular text
    // stay apart if the new family has both. Runs that already have the wanted font are not
    // touched.
    return ChangeEachRun(target, [&](const AttributeRun& run) {
      const FontReference former{run[attr::kFontFamily], run[attr::kFontStyle]};
      const FontReference wanted{uid, NearestStyle(family, former)};
      return wanted == former ? AttributeBossList() : AttributesOf(wanted);
    });
  }
  // A target other than the selection may leave the style open, so a style is only replaced here,
  // never added. The former family is read before the new one is written, since the look of the
  // old style depends on it. Coordinates stay if the family is the same.
  const UID former = target.GetFirst(attr::kFontFamily).value_or(UID{});
  if (const auto style = target.GetFirst(attr::kFontStyle))
    target.ApplyAttribute({attr::kFontStyle, NearestStyle(family, {former, *style})});
  if (former != uid) target.RemoveAttribute(attr::kDesignAxes);
  return target.ApplyAttribute({attr::kFontFamily, uid});
}

bool ApplyStyle(ITextTargetAttributes& target, const KvString& style) {
  if (!target.IsSelection()) {
    // The coordinates belonged to the style that is being replaced.
    target.RemoveAttribute(attr::kDesignAxes);
    return target.ApplyAttribute({attr::kFontStyle, style});
  }
  // A family that was chosen in the same edit is still waiting in the target.
  const auto common = target.GetOnly(attr::kFontFamily);
  return ChangeEachRun(target, [&](const AttributeRun& run) -> AttributeBossList {
    const FontReference wanted{common.value_or(run[attr::kFontFamily]), style};
    // In text of mixed families, the runs whose family lacks the style keep what they have.
    if (!Fonts()->QueryFace(wanted.family, style)) return {};
    if (wanted != FontReference{run[attr::kFontFamily], run[attr::kFontStyle]}) return AttributesOf(wanted);
    // The font stays the same here, so the glyph override is left alone. Choosing Medium for text
    // that is Medium at (450, 0) still counts as a change, because it brings back the style's own
    // coordinates. The run is skipped only if it has no coordinates and the target already agrees
    // on both family and style.
    if (run[attr::kDesignAxes].empty() && common == run[attr::kFontFamily] && target.GetOnly(attr::kFontStyle) == style)
      return {};
    return {{attr::kFontStyle, style}, {attr::kDesignAxes, {}}};
  });
}

// Families that are not installed are dropped, so the result can be empty even though the target
// names a family.
std::vector<FamilyPtr> InstalledFamiliesOf(const ITextTargetAttributes& target) {
  std::vector<FamilyPtr> families;
  for (const Attribute& value : target.GetAttributes(attr::kFontFamily)) {
    if (FamilyPtr family = Fonts()->QueryFamily(value.As<UID>())) families.push_back(std::move(family));
  }
  return families;
}

// The styles that all the families share, in the order of the first one. Light, Regular, Bold
// against Regular, Bold, Black gives Regular, Bold.
std::vector<KvString> CommonStyles(const std::vector<FamilyPtr>& families) {
  std::vector<KvString> styles;
  if (families.empty()) return styles;
  for (const FontPtr& face : families.front()->GetFaces()) {
    const auto hasIt = [&](const FamilyPtr& family) { return family->QueryFace(face->GetStyleName()) != nullptr; };
    if (std::ranges::all_of(families, hasIt)) styles.push_back(face->GetStyleName());
  }
  return styles;
}

/// "Medium (450, 0)".
KvString NameWithCoordinates(const KvString& style, const DesignVector& axes) {
  KvString numbers;
  for (const Fixed coordinate : axes)
    numbers = numbers + (numbers.IsEmpty() ? "" : ", ") +
              StringUtils::FormatNumber(coordinate / kFixedOne, kCoordinateDecimals);
  return style + " (" + numbers + ")";
}

/// `font` is null unless the target has one installed font.
void FillAxesButton(const Ref<IVarFontAuxiliaryInfo>& button, const FontPtr& font, const DesignVector& axes) {
  if (!button) return;
  // Stays empty for a missing or a static font, and the button is then cleared and disabled.
  const DesignVector own = font && font->GetInfo().variable ? font->GetDesignVector() : DesignVector();
  button->SetFontFamily(own.empty() ? nullptr : Fonts()->QueryFamily(font->GetFamilyName()));
  button->SetInstanceName(own.empty() ? KvString() : font->GetStyleName());
  // The text's coordinates are shown only if there are as many as the font has axes; otherwise, as
  // when the text sets none, the font's own are shown.
  button->SetCoordinates(axes.size() == own.size() ? axes : own);
  Query<IControlView>(button)->Enable(!own.empty());
}

}  // namespace

CFontFamilyObserver::CFontFamilyObserver(IKvUnknown* boss)
    : TextTargetObserver(boss, {.attribute = attr::kFontFamily}) {}

// Besides the target, the widget depends on the installed fonts and on the commit of a font
// choice, and the session announces both.
void CFontFamilyObserver::AutoAttach() {
  Observe(GetExecutionContextSession(), IFontMgr::kIID);
  Observe(GetExecutionContextSession(), kFontCommitProtocol);
  TextTargetObserver::AutoAttach();
}

void CFontFamilyObserver::Update(const Notification& notification) {
  if (notification.protocol == kTextTargetProtocol) return TextTargetObserver::Update(notification);
  // Deferred, so that the style is read from the target once the edit is over.
  if (notification.protocol == kFontCommitProtocol) return RunLater(this, [this] { RememberAppliedFamily(); });
  if (notification.protocol == IFontMgr::kIID) {
    // Not under the hands of a user who is searching.
    const Ref server = QueryTargetServer();
    // Reading the target would replace text that is still being typed. The test covers whichever
    // text edit has the focus, not just the one in this widget.
    const auto* edit = dynamic_cast<const qynui::UI_TextEdit*>(qynui::GetFocus());
    if (server && !(edit && edit->IsEdited())) server->Read(*this);
    return;
  }
  // A widget without this flag applies its choice at once.
  if (const Ref applies = Query<IBoolData>(this, kAppliesChoiceIID); applies && !applies->Get()) return;
  // Must live until the base class has finished, so that the style, coordinates and family are
  // changed in one sequence.
  const CmdUtils::SequenceContext sequence("Change Font"_key);
  TextTargetObserver::Update(notification);
}

// Mixed families give an empty entry, an installed one its display name, and a missing one its
// plain name in brackets.
bool CFontFamilyObserver::TargetToWidget(const ITextTargetAttributes& target) {
  const auto family = target.GetOnly(attr::kFontFamily);
  const KvString name = family ? Fonts()->GetFamilyName(*family) : KvString();
  const FamilyPtr installed = family ? Fonts()->QueryFamily(name) : nullptr;
  ShowEntry(*this, !family ? name : installed ? installed->GetDisplayName() : MarkedAsMissing(name));
  return true;
}

bool CFontFamilyObserver::WidgetToTarget(ITextTargetAttributes& target) {
  if (WriteUnknown(target)) return true;
  const KvString entry = EntryOf(*this);
  const FamilyPtr family = ResolveEntry(entry).family;
  // In a menu that can be searched, which has its own source, text that names no font is no mistake.
  if (!family && !Query<IFontSource>(this)) Complain("The font “^1” is not installed."_key, entry);
  if (!family) return false;
  // Set before the family is applied, so that it is in place for RememberAppliedFamily whenever
  // the commit is announced.
  applied_ = family;
  return ApplyFamily(target, *family);
}

// Fills the widget's own font source or, failing that, the one in its drop-down list. Without
// either there is nothing to set up.
void CFontFamilyObserver::Init() {
  const Ref own = Query<IFontSource>(this);
  const Ref source = own ? own : FindWidget<IFontSource>(this, kFieldDropDownWidgetID);
  if (!source) return;
  CloseListOf(*this);
  // The source may call this long after Init has returned, hence the weak reference; once the
  // observer is gone, no family is accepted.
  const auto accepts = [weak = WeakRef(this)](const IFontFamily& family) {
    const Ref self = weak.Lock();
    // One face that is not skipped is enough to keep a family. A family without faces is left out,
    // since the test holds for an empty list.
    return self && !std::ranges::all_of(family.GetFaces(), [&](const FontPtr& face) { return self->SkipFont(*face); });
  };
  source->SetContents({.recentFonts = ShouldIncludeInRecents(), .accepts = accepts});
  source->Refresh();
}

void CFontFamilyObserver::RememberAppliedFamily() {
  // Emptied even if nothing is remembered below, so that a later commit cannot add a family from
  // an earlier choice.
  const FamilyPtr family = std::exchange(applied_, nullptr);
  const Ref server = QueryTargetServer();
  if (!family || !server || !ShouldIncludeInRecents()) return;
  // With mixed styles there is no single name to look up, and the family's default face stands in.
  const FontPtr face = family->QueryFace(server->CreateTarget()->GetOnly(attr::kFontStyle).value_or(KvString()));
  AddRecentFont(face ? *face : *family->GetDefaultFace());
}

CFontStyleObserver::CFontStyleObserver(IKvUnknown* boss, const TextAttrBindingRecord& binding)
    : TextTargetObserver(boss, binding) {}

void CFontStyleObserver::AutoAttach() {
  Observe(GetExecutionContextSession(), IFontMgr::kIID);
  TextTargetObserver::AutoAttach();
}

void CFontStyleObserver::Update(const Notification& notification) {
  if (notification.protocol == kTextTargetProtocol) return TextTargetObserver::Update(notification);
  if (notification.protocol == IFontMgr::kIID) {
    // Installing or removing a font can change which styles the families share, so the whole list
    // is worked out again.
    if (const Ref server = QueryTargetServer()) server->Read(*this);
    return;
  }
  const CmdUtils::SequenceContext sequence("Change Font"_key);
  TextTargetObserver::Update(notification);
}

// Lists the styles common to all installed families of the target and shows the current one. A
// font is found only if the target has a single family and a single style and that face is
// installed.
bool CFontStyleObserver::TargetToWidget(const ITextTargetAttributes& target) {
  const std::vector<FamilyPtr> families = InstalledFamiliesOf(target);
  std::vector<KvString> styles = CommonStyles(families);
  const auto style = target.GetOnly(attr::kFontStyle);
  const auto family = target.GetOnly(attr::kFontFamily);
  const FontPtr font = family && style ? Fonts()->QueryFace(*family, *style) : nullptr;
  const DesignVector axes = target.GetFirst(attr::kDesignAxes).value_or(DesignVector());

  // Text with differing coordinates gets no entry, even if its style's name is the same
  // throughout.
  KvString entry = target.CountAttributes(attr::kDesignAxes) > 1 ? KvString() : style.value_or(KvString());
  // Otherwise an entry from earlier text would still be taken for the current one in
  // WidgetToTarget.
  extraAxes_.clear();
  // Coordinates that differ from the style's own get a row at the end: Regular and Medium become
  // Regular, Medium, "-", "Medium (450, 0)".
  if (font && !entry.IsEmpty() && !axes.empty() && axes != font->GetDesignVector()) {
    entry = NameWithCoordinates(entry, axes);
    BindExtraAxesInfo(entry, axes);
    styles.insert(styles.end(), {"-", entry});
  } else if (family && style && !font) {
    entry = MarkedAsMissing(*style);
  }

  // Rebuilding closes an open list, so it is done only when the rows differ from last time. It
  // comes before ShowEntry, which looks for the entry among the rows.
  if (std::exchange(listed_, styles) != styles) InitMenuStuff(styles);
  ShowEntry(*this, entry);
  FillAxesButton(RelatedWidget<IVarFontAuxiliaryInfo>(this, kVarFontButtonWidgetID), font, axes);
  return true;
}

bool CFontStyleObserver::InitMenuStuff(const std::vector<KvString>& styles) {
  const Ref list = Query<IStringListControlData>(this);
  if (!list) return false;
  CloseListOf(*this);
  list->Clear();
  for (const KvString& style : styles) list->AddString(style);
  return true;
}

bool CFontStyleObserver::WidgetToTarget(ITextTargetAttributes& target) {
  if (WriteUnknown(target)) return true;
  const KvString entry = EntryOf(*this);
  // The one entry with coordinates stands for what the text has already.
  if (entry.IsEmpty() || extraAxes_.contains(entry)) return false;

  // A search or a style may name a font style and leave the family open.
  const bool anyStyle = target.CountAttributes(attr::kFontFamily) == 0;
  const auto hasStyle = [&](const FamilyPtr& family) { return family->QueryFace(entry) != nullptr; };
  // One family with the style is enough, because ApplyStyle passes over the runs of a selection
  // whose family lacks it.
  if (anyStyle || std::ranges::any_of(InstalledFamiliesOf(target), hasStyle)) return ApplyStyle(target, entry);
  Complain("This font has no style “^1”."_key, entry);
  return false;
}

// Only works out the edits and leaves applying them to the caller. An unknown family or an empty
// selection gives none.
std::vector<AttributeEdit> SelectionEditsForFont(const KvString& entry) {
  const auto [family, style] = ResolveEntry(entry);
  // A caret has no text to show it on.
  if (!family || QuerySelection<ITextSelection>()->GetRange().IsEmpty()) return {};
  const UID uid = Fonts()->GetFamilyUID(family->GetName());
  // A style that the family lacks is ignored, and each run then gets the style nearest to its own.
  const bool hasStyle = !style.IsEmpty() && family->QueryFace(style);
  std::vector<AttributeEdit> edits;
  for (const AttributeRun& run : QuerySelection<ITextAttributeSuite>()->GetRuns()) {
    const FontReference former{run[attr::kFontFamily], run[attr::kFontStyle]};
    const FontReference wanted{uid, hasStyle ? style : NearestStyle(*family, former)};
    if (wanted != former) edits.push_back({run.range, AttributesOf(wanted)});
  }
  return edits;
}

void ApplyCharacterStyle(const AttributeBossList& style) {
  const Attribute* const newFamily = style.QueryByClassID(attr::kFontFamily);
  const Attribute* const newStyle = style.QueryByClassID(attr::kFontStyle);
  const auto attributesFor = [&](const AttributeRun& run) {
    const FontReference former{run[attr::kFontFamily], run[attr::kFontStyle]};
    // What the character style leaves open is filled in from the run.
    FontReference wanted{newFamily ? newFamily->As<UID>() : former.family,
                         newStyle ? newStyle->As<KvString>() : former.style};
    const FamilyPtr family = newFamily || newStyle ? Fonts()->QueryFamily(wanted.family) : nullptr;
    // A style that is named is matched within the wanted family; otherwise the run's former look
    // is carried over. If the family is not installed, the names stay as they were given.
    if (family) wanted.style = NearestStyle(*family, newStyle ? wanted : former);

    AttributeBossList attributes = style;
    // Laid over the style's own attributes, so that the corrected style name replaces the one that
    // was asked for.
    if (wanted != former) attributes.ApplyAttributes(AttributesOf(wanted));
    // The run already has this font, so only its coordinates go and a glyph override stays.
    if (wanted == former && newStyle)
      attributes.ApplyAttributes({{attr::kFontStyle, wanted.style}, {attr::kDesignAxes, {}}});
    return attributes;
  };
  const Ref suite = QuerySelection<ITextAttributeSuite>();
  // Only the suite can keep attributes waiting at a caret.
  suite->GetRuns().size() == 1 ? suite->ApplyAttributes(attributesFor(suite->GetRuns().front()))
                               : EditEachRun(attributesFor);
}

// Finds the named style whose coordinates lie closest to the given ones, starting from `instance`.
// If the family has no such instance, the default face's name is the answer.
KvString MakeStyleName(const IFontFamily& family, const DesignVector& coordinates, const KvString& instance) {
  const FontPtr base = family.QueryFace(instance);
  if (!base) return family.GetDefaultFace()->GetStyleName();
  const std::vector<FontAxis> axes = base->GetAxes();

  const auto distance = [&](const FontPtr& face) {
    // Faces from another file get no coordinates here and so the largest distance, since their
    // axes need not mean the same.
    const DesignVector own = face->GetInfo().file == base->GetInfo().file ? face->GetDesignVector() : DesignVector();
    if (own.size() != coordinates.size() || own.size() != axes.size()) return std::numeric_limits<double>::max();
    double sum = 0;
    // Each difference is divided by the length of its axis, so that a long axis does not outweigh
    // a short one. A step of 50 on 100–900 counts 0.0625, a step of 5 on 75–100 counts 0.2. The
    // lower bound of 1 avoids dividing by zero when an axis has no length.
    for (std::size_t i = 0; i < own.size(); ++i)
      sum += std::abs(double(own[i]) - coordinates[i]) / std::max(double(axes[i].maximum) - axes[i].minimum, 1.0);
    return sum;
  };
  const FontPtr* nearest = &base;
  // Only a smaller distance replaces the base, so a tie keeps it. The base also wins if the number
  // of coordinates does not fit, because all distances are then equal.
  for (double least = distance(base); const FontPtr& face : family.GetFaces()) {
    if (const double own = distance(face); own < least) {
      least = own;
      nearest = &face;
    }
  }
  return (*nearest)->GetStyleName();
}

namespace {

class AppliesChoice final : public CKvUnknown<IBoolData> {
 public:
  using CKvUnknown::CKvUnknown;

  bool Get() const override { return on_; }
  void Set(bool on) override { on_ = on; }

 private:
  // On from the start, in line with how CFontFamilyObserver::Update treats a widget that has no
  // flag.
  bool on_ = true;
};
HOST_IMPLEMENTATION(AppliesChoice);

class StyleNameData final : public CKvUnknown<IStyleNameData> {
 public:
  using CKvUnknown::CKvUnknown;
  // Empty if the entry names only a family or nothing that is installed.
  KvString GetText() const override { return ResolveEntry(EntryOf(*this)).style; }
};
HOST_IMPLEMENTATION(StyleNameData);

using FontAttrClassData = CValueData<IFontAttrClassData>;
HOST_IMPLEMENTATION(FontAttrClassData);

// Remembers which families and styles the story uses. Contains answers from the last Update and
// does not look at the story itself, so Update has to come first.
class DocumentFontList final : public CKvUnknown<IDocumentFontList> {
 public:
  using CKvUnknown::CKvUnknown;

  void Update() override {
    const Ref story = Query<ITextModel>(this);
    // Walking the whole story is costly, so it is done only if the change count has moved since
    // last time.
    if (std::exchange(changeCount_, story->GetChangeCount()) == story->GetChangeCount()) return;
    const Ref fonts = Fonts();
    styles_.clear();
    for (const AttributeRun& run : story->GetRuns(story->WholeRange()))
      styles_[fonts->GetFamilyName(run[attr::kFontFamily])].insert(run[attr::kFontStyle]);
  }

  bool Contains(const IKvFont& font) const override {
    const auto family = styles_.find(font.GetFamilyName());
    return family != styles_.end() && family->second.contains(font.GetStyleName());
  }

 private:
  // Empty until the first Update, and therefore unequal to any count, so that the first call
  // always collects.
  std::optional<std::uint64_t> changeCount_;
  std::map<KvString, std::set<KvString>> styles_;  ///< By family.
};
constexpr ImplementationID kDocumentFontListImpl = NamedID("DocumentFontList");
HOST_IMPLEMENTATION(DocumentFontList);

// Sits on the story's boss, which is how Update can query the text model from itself.
const BossTable kBosses{{.addTo = kStoryBoss, .with = {{IDocumentFontList::kIID, kDocumentFontListImpl}}}};

}  // namespace
