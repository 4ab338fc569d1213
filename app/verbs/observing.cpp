/*
 * Gives test scripts their ways of looking at the screen: verbs that print, check or save what is
 * shown, and subjects that turn one aspect of the screen into lines of text. A subject function
 * returns `Lines`, and the verbs get them through `ScriptPlayer::Describe`, so a check never deals
 * with a control itself. The expecting verbs all go through `ExpectThat` and differ in their
 * predicate, their wording and whether they wait. A failed check or an unwritable picture ends in
 * a `ScriptError`.
 */
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app/application.h"
#include "app/script_player.h"
#include "folvane/object/command.h"

// Looking at the screen.

namespace {

// Quotes at most the first 40 lines, so that a long subject does not flood an error message. The
// lines "a" and "b" give "a", "b" in quotes; 41 lines give the first 40 followed by "and more".
std::string Quoted(const Lines& lines) {
  constexpr std::size_t kLinesShown = 40;
  if (lines.empty()) return "nothing";
  const auto shown = std::span(lines).first(std::min(lines.size(), kLinesShown));
  return fmt::format("\"{}\"{}", fmt::join(shown, "\", \""), shown.size() < lines.size() ? " and more" : "");
}

void Print(ScriptPlayer& player, const Words& subject) {
  for (const std::string& line : player.Describe(subject)) player.Output() << line << '\n';
}

enum class Patience { kWaits, kNone };

/// The last argument is the text; `passes` judges it against the subject's lines.
void ExpectThat(ScriptPlayer& player, const Words& arguments, std::string_view wish,
                bool (*passes)(const Lines&, const std::string&), Patience patience = Patience::kWaits) {
  // The arguments are copied because the attempt is handed to the player and may outlive this
  // call. `wish` stays a view, so callers must pass text that lasts, such as a literal. `passes`
  // is a plain function pointer, which only lambdas without captures convert to.
  auto attempt = [&player, arguments, wish, passes] {
    // All words but the last name the subject, so there must be at least one argument. "state ok
    // enabled" asks for the subject "state ok" and the text "enabled".
    const auto subject = std::span(arguments).first(arguments.size() - 1);
    const Lines lines = player.Describe(subject);
    if (!passes(lines, arguments.back())) {
      throw ScriptError(fmt::format("expected {} {} \"{}\", but it shows {}", fmt::join(subject, " "), wish,
                                    arguments.back(), Quoted(lines)));
    }
  };
  patience == Patience::kWaits ? player.Retry(std::move(attempt)) : player.Then(std::move(attempt));
}

// A line must equal the text in full; part of a line does not count.
bool ShowsLine(const Lines& lines, const std::string& text) { return std::ranges::count(lines, text) > 0; }

void Expect(ScriptPlayer& player, const Words& arguments) { ExpectThat(player, arguments, "to show", ShowsLine); }

/// For what is wrong only until the next redraw or notification puts it right.
void ExpectNow(ScriptPlayer& player, const Words& arguments) {
  ExpectThat(player, arguments, "to show now", ShowsLine, Patience::kNone);
}

// Also passes when the subject gives no lines at all.
void ExpectNot(ScriptPlayer& player, const Words& arguments) {
  ExpectThat(player, arguments, "not to show",
             [](const Lines& lines, const std::string& text) { return std::ranges::count(lines, text) == 0; });
}

// The lines are joined before comparing, so "a" and "b" match the text "a | b". Order and number
// of lines count, and no lines match only an empty text.
void ExpectAll(ScriptPlayer& player, const Words& arguments) {
  ExpectThat(player, arguments, "to show exactly", [](const Lines& lines, const std::string& text) {
    return fmt::to_string(fmt::join(lines, " | ")) == text;
  });
}

void Screenshot(ScriptPlayer& player, const Words& arguments) {
  // Joining paths this way lets an absolute file name replace the picture folder altogether.
  const std::string path = std::filesystem::path(player.GetApplication().GetOptions().pictureFolder) / arguments[0];
  const cairo_status_t status = cairo_surface_write_to_png(player.GetDesktop().Surface(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw ScriptError(fmt::format("cannot write {}: {}", path, cairo_status_to_string(status)));
}

// A missing control is an answer here, not an error, so scripts can expect "absent". Hidden comes
// before disabled: a control that is both reports "hidden".
Lines StateOf(ScriptPlayer& player, const Words& arguments) {
  qynui::UI_Node* control = player.FindAnyControl(arguments[0]);
  if (!control) return {"absent"};
  return {!control->UI_IsVisible() ? "hidden" : control->UI_IsDisabled() ? "disabled" : "enabled"};
}

Lines SizeOf(ScriptPlayer& player, const Words& arguments) {
  const KvPoint size = player.FindControl(arguments[0]).UI_GetBounds().Size();
  return {fmt::format("{} x {}", size.x, size.y)};
}

Lines CentreOf(ScriptPlayer& player, const Words& target) {
  // Looking at a control must not move the dock, or a test of what scrolled it would pass for the wrong reason.
  const KvPoint point = player.Locate(target, ScriptPlayer::Reveal::kAsItIs);
  // Whole numbers keep the text easy to match: a centre at 10.6 and 20.2 gives "11 20".
  return {fmt::format("{:.0f} {:.0f}", point.x, point.y)};
}

Lines Focus(ScriptPlayer&, const Words&) {
  // The focused node may have no ID of its own, so the nearest ancestor with one answers for it.
  // The result is one line in any case, empty when nothing suitable is found.
  const qynui::UI_Node* node = qynui::GetFocus();
  while (node && node->UI_GetNodeID().empty()) node = node->UI_GetParent();
  return {node ? node->UI_GetNodeID() : ""};
}

Lines MenuItemState(ScriptPlayer& player, const Words& arguments) {
  // A control that is not a menu is treated as a menu without items and so ends in the error
  // below.
  const auto* menu = dynamic_cast<qynui::UI_Menu*>(&player.FindControl(arguments[0]));
  for (const auto& item : menu ? menu->GetItems() : std::vector<qynui::MenuItem>()) {
    if (item.text != KvString(arguments[1])) continue;
    // Two lines, the enabled state and then the check mark, so either can be expected alone. The
    // first item with the given text decides.
    return {item.enabled ? "enabled" : "disabled", item.checked == qynui::TriState::kOn    ? "on"
                                                   : item.checked == qynui::TriState::kOff ? "off"
                                                                                           : "mixed"};
  }
  throw ScriptError(fmt::format("\"{}\" has no item \"{}\"", arguments[0], arguments[1]));
}

Lines AnalyticsEvents(ScriptPlayer&, const Words&) {
  Lines lines;
  for (const auto& [category, name, value] : QuerySession<IAnalytics>()->GetEvents())
    lines.push_back(fmt::format("{}/{}/{}", category, name, value));
  return lines;
}

const VerbTable kVerbs{
    {"print", "SUBJECT [...]", Print},
    {"expect", "SUBJECT TEXT [...]", Expect},
    {"expect-now", "SUBJECT TEXT [...]", ExpectNow},
    {"expect-not", "SUBJECT TEXT [...]", ExpectNot},
    {"expect-all", "SUBJECT TEXT [...]", ExpectAll},
    {"screenshot", "FILE", Screenshot},
};

// `count` describes another subject and gives its number of lines as a single line, "0" when there
// are none.
const SubjectTable kSubjects{
    {"state", "CONTROL", StateOf},
    {"size-of", "CONTROL", SizeOf},
    {"centre-of", "CONTROL [ROW] [PART]", CentreOf},
    {"item", "MENU TEXT", MenuItemState},
    {"focus", "", Focus},
    {"analytics", "", AnalyticsEvents},
    {"tip", "", [](ScriptPlayer& player, const Words&) { return Lines{player.GetDesktop().ShownTip().Utf8()}; }},
    {"count", "SUBJECT [...]",
     [](ScriptPlayer& player, const Words& subject) { return Lines{std::to_string(player.Describe(subject).size())}; }},
    {"undo-steps", "",
     [](ScriptPlayer&, const Words&) {
       return Lines{std::to_string(QuerySession<IUndoHistory>()->GetUndoStepNames().size())};
     }},
};

}  // namespace
