/*
 * Lets test scripts set up the story directly and read back its text attributes, glyphs and
 * selection. The verbs that change the story build a command and pass it to `Prepare`, which runs
 * it and empties the undo history. Formatting verbs work on `PreparedRange`, so an earlier
 * `select` decides what they touch. For reading, attributes are looked up by `AttributeNamed` and
 * turned into text by `Format`, whichever kind of value they hold.
 */
#include <fmt/format.h>

#include "app/script_player.h"
#include "app/workspace.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/text/colors.h"
#include "folvane/text/selection.h"

// Preparing the story where no control does, and reading it. Preparing leaves nothing to undo.

namespace {

// The history is cleared after the command, since the command would otherwise leave its own step
// behind. This drops all earlier steps too, so a script should prepare before it makes the edits
// it wants to undo.
void Prepare(const Ref<ICommand>& command) {
  CmdUtils::ProcessCommand(command);
  QuerySession<IUndoHistory>()->Clear();
}

/// As a click in the text would, which also commits a field that is being typed into.
void FocusStory() {
  // Without a node at the view's corner there is nothing a click could reach, so the focus stays
  // where it is.
  if (qynui::Desktop::Current()->NodeAt(
          QuerySession<Workspace>()->GetStoryView()->Get_UI_Node().UI_GetGlobalRect().Origin()) == nullptr)
    return;
  QuerySession<Workspace>()->GetStoryView()->Get_UI_Node().UI_GainKeyboardFocus(qynui::FocusReason::kPointer);
}

/// The selected text, or all of it when no text is selected.
RangeData PreparedRange() {
  const RangeData selected = QuerySelection<ITextSelection>()->GetRange();
  const RangeData whole = QueryActiveStory()->WholeRange();
  // A selection of everything is treated like no selection, and both reach one index past the end
  // of the whole range. With a whole range of 0 to 5 this gives 0 to 6, while a selection of 2 to
  // 4 is returned unchanged.
  return selected.IsEmpty() || selected == whole ? RangeData{0, whole.end + 1} : selected;
}

// Returns the attribute's initial value, which tells callers both its class and the type of value
// it holds. The names gathered on the way serve only the error message.
Attribute AttributeNamed(const std::string& name) {
  Words names;
  for (const auto& [known, initial] : GetAttributeDefinitions()) {
    // A name starting with "0x" may also give the class by number, compared as a number so that
    // its spelling does not matter.
    if (known == name || (name.starts_with("0x") && ToNumber(initial.GetClass()) == ParseNumber(name))) return initial;
    names.emplace_back(known);
  }
  throw ScriptError(fmt::format("unknown attribute \"{}\"; the attributes are: {}", name, fmt::join(names, ", ")));
}

UID ColorNamed(const std::string& name) {
  // A leading "#" means a colour by value, not a swatch: "#ff8000" is read as the number 0xff8000.
  // Other names must match a swatch exactly.
  if (name.starts_with('#')) return UnnamedColor(static_cast<unsigned>(ParseNumber("0x" + name.substr(1))));
  const auto found = std::ranges::find(GetSwatches(), KvString(name), &Swatch::name);
  if (found == GetSwatches().end()) throw ScriptError(fmt::format("there is no swatch \"{}\"", name));
  return found->uid;
}

std::string Format(const Attribute& attribute) {
  constexpr int kDecimals = 6;
  const auto& value = attribute.GetValue();
  if (const auto* text = std::get_if<KvString>(&value)) return text->Utf8();
  // A font family is held as a UID as well, so it must be handled before the general UID case,
  // which would look it up as a colour.
  if (attribute.GetClass() == attr::kFontFamily)
    return QuerySession<IFontMgr>()->GetFamilyName(attribute.As<UID>()).Utf8();
  if (const auto* uid = std::get_if<UID>(&value)) {
    const auto found = FindColor(*uid);
    // A colour that cannot be found gives an empty text, not an error; the same goes for a kerning
    // method below.
    return found ? found->name.Translated().Utf8() : "";
  }
  if (const auto* method = std::get_if<ClassID>(&value)) {
    const Ref provider = CreateObject<IKerningMethod>(*method);
    return provider ? provider->GetName().Translated().Utf8() : "";
  }
  // Axis coordinates are fixed-point numbers, so each is divided by the value of one. They end up
  // in one line, separated by spaces.
  if (const auto* axes = std::get_if<DesignVector>(&value)) {
    Words coordinates;
    for (const Fixed coordinate : *axes)
      coordinates.push_back(StringUtils::FormatNumber(coordinate / kFixedOne).Utf8());
    return fmt::to_string(fmt::join(coordinates, " "));
  }
  // What is left must be readable as a number.
  return StringUtils::FormatNumber(attribute.AsNumber(), kDecimals).Utf8();
}

void Text(ScriptPlayer&, const Words& arguments) {
  const Ref selection = QuerySelection<ITextSelection>();
  // The selection is collapsed first so that it does not span text that the command is about to
  // replace.
  selection->SelectText({});
  Prepare(selection->QueryStory()->ReplaceCmd(selection->QueryStory()->WholeRange(), ToUtf32(arguments[0])));
}

void Select(ScriptPlayer&, const Words& arguments) {
  const Ref selection = QuerySelection<ITextSelection>();
  const RangeData whole = selection->QueryStory()->WholeRange();
  // Focus comes before any selecting, so a field that is being typed into commits while the old
  // selection still stands.
  FocusStory();
  if (arguments == Words{"all"}) return selection->SelectText(whole);
  if (arguments == Words{"frame"}) return selection->SelectFrame();
  if (arguments == Words{"nothing"}) return selection->DeselectAll();
  if (arguments.size() != 2) throw ScriptError("usage: select START END, select all, select frame or select nothing");

  const RangeData range{static_cast<TextIndex>(ParseNumber(arguments[0])),
                        static_cast<TextIndex>(ParseNumber(arguments[1]))};
  // A range that clamping would alter is refused instead of being quietly cut. With a story of 0
  // to 5, "2 9" would become 2 to 5 and so is an error.
  if (range.ClampedTo(whole) != range)
    throw ScriptError(fmt::format("the range must lie within 0 to {}, start first", whole.end));
  selection->SelectText(range);
}

void Font(ScriptPlayer&, const Words& arguments) {
  const Ref fonts = QuerySession<IFontMgr>();
  // Family and style are joined by a space into one name; with the family alone, the font manager
  // picks what that name stands for.
  const FontPtr font = fonts->QueryFont(arguments.size() > 1 ? arguments[0] + " " + arguments[1] : arguments[0]);
  if (!font) throw ScriptError(fmt::format("the font \"{}\" is not installed", fmt::join(arguments, " ")));
  // Family and style name come from the font that was found, not from the words of the script.
  // Both go into one command, so the text never has the new family with the old style in between.
  Prepare(QueryActiveStory()->ApplyCmd(
      {{PreparedRange(),
        {{attr::kFontFamily, fonts->GetFamilyUID(font->GetFamilyName())}, {attr::kFontStyle, font->GetStyleName()}},
        {attr::kDesignAxes}}}));
}

void SetAttribute(ScriptPlayer&, const Words& arguments) {
  // The initial value's type decides how the argument is read: as a family name, a text, a colour
  // or a number. The family is tested first because it shares the UID type with colours.
  Attribute attribute = AttributeNamed(arguments[0]);
  if (attribute.GetClass() == attr::kFontFamily) {
    attribute = {attr::kFontFamily, QuerySession<IFontMgr>()->GetFamilyUID(arguments[1])};
  } else if (std::holds_alternative<KvString>(attribute.GetValue())) {
    attribute = {AttributeKey<KvString>(ToNumber(attribute.GetClass())), arguments[1]};
  } else if (std::holds_alternative<UID>(attribute.GetValue())) {
    attribute = {AttributeKey<UID>(ToNumber(attribute.GetClass())), ColorNamed(arguments[1])};
  } else if (!attribute.SetNumber(ParseNumber(arguments[1]))) {
    // Reached when the attribute's value is of a kind that does not accept a number.
    throw ScriptError(fmt::format("only a control can set \"{}\"", arguments[0]));
  }
  Prepare(QueryActiveStory()->ApplyCmd({{PreparedRange(), {attribute}}}));
}

void Ruby(ScriptPlayer&, const Words& arguments) {
  Prepare(QueryActiveStory()->ApplyCmd({{PreparedRange(), {{attr::kRuby, true}, {attr::kRubyString, arguments[0]}}}}));
}

void ScaleFrame(ScriptPlayer&, const Words& arguments) {
  constexpr KvReal kPercent = 100;
  constexpr KvReal kLargest = 10000;
  const KvPoint scale{ParseNumber(arguments[0]), ParseNumber(arguments[1])};
  // Both percentages are checked before anything changes. They become factors afterwards: "150 50"
  // scales by 1.5 across and 0.5 down.
  if (!IsWithin(scale.x, 1, kLargest) || !IsWithin(scale.y, 1, kLargest))
    throw ScriptError(fmt::format("a scale must be between 1 and {} percent", kLargest));
  Prepare(QueryActiveStory()->ScaleFrameCmd(scale.x / kPercent, scale.y / kPercent));
}

Lines Glyphs(ScriptPlayer&, const Words&) {
  // The glyph IDs of the whole story form a single line, so a story without glyphs gives one empty
  // line, not zero lines.
  const Ref story = QueryActiveStory();
  std::vector<GlyphID> ids;
  for (const GlyphEntry& glyph : UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*story, story->WholeRange()))
    ids.push_back(glyph.glyphID);
  return {fmt::to_string(fmt::join(ids, " "))};
}

// Reads from the current selection, one line for each value the suite returns, so mixed text can
// give several.
Lines AttributeValues(ScriptPlayer&, const Words& arguments) {
  Lines lines;
  for (const Attribute& value :
       QuerySelection<ITextAttributeSuite>()->GetAttrValues(AttributeNamed(arguments[0]).GetClass()))
    lines.push_back(Format(value));
  return lines;
}

// Joins neighbouring runs that agree on this attribute, even if they differ in others. Sizes of 12
// at 0-3, 12 at 3-5 and 14 at 5-9 give "0-5 12" and "5-9 14". Each run must hold the attribute,
// since the result of `Find` is dereferenced unchecked.
Lines RunLines(const std::vector<AttributeRun>& runs, const Words& arguments) {
  const ClassID id = AttributeNamed(arguments[0]).GetClass();
  Lines lines;
  for (auto first = runs.begin(); first != runs.end();) {
    // The search starts at `first`, which equals itself, so `end` lies at least one run further
    // and the loop advances.
    const auto end =
        std::find_if(first, runs.end(), [&](const AttributeRun& run) { return *run.Find(id) != *first->Find(id); });
    lines.push_back(fmt::format("{}-{} {}", first->range.start, (end - 1)->range.end, Format(*first->Find(id))));
    first = end;
  }
  return lines;
}

Lines AttributeRuns(ScriptPlayer&, const Words& arguments) {
  const Ref story = QueryActiveStory();
  return RunLines(story->GetRuns(story->WholeRange()), arguments);
}

/// What the text is drawn with, a preview included.
Lines ShownRuns(ScriptPlayer&, const Words& arguments) {
  const Ref story = QueryActiveStory();
  return RunLines(story->GetShownRuns(story->WholeRange()), arguments);
}

Lines Selection(ScriptPlayer&, const Words&) {
  const Ref selection = QuerySelection<ITextSelection>();
  // Only a text selection has a range to report; the other kinds are told by a word.
  if (selection->GetKind() != ITextSelection::Kind::kText)
    return {selection->GetKind() == ITextSelection::Kind::kFrame ? "frame" : "nothing"};
  return {fmt::format("{} {}", selection->GetRange().start, selection->GetRange().end)};
}

const VerbTable kVerbs{
    {"text", "TEXT", Text},           {"select", "START [END]", Select},
    {"font", "FAMILY [STYLE]", Font}, {"attribute", "NAME VALUE", SetAttribute},
    {"ruby", "TEXT", Ruby},           {"scale-frame", "PERCENT-ACROSS PERCENT-DOWN", ScaleFrame},
};

// `attribute` is a verb as well as a subject: the verb sets a value on the prepared range, the
// subject reads the values of the selection.
const SubjectTable kSubjects{
    {"glyphs", "", Glyphs},          {"attribute", "NAME", AttributeValues},
    {"runs", "NAME", AttributeRuns}, {"shown-runs", "NAME", ShownRuns},
    {"selection", "", Selection},
};

}  // namespace
