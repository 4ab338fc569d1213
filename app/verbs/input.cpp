/*
 * Turns verbs for clicking, dragging, typing and choosing into posted mouse and key events. Most
 * pointer verbs go through PointAt, which moves the pointer, lets that take effect and only then
 * works out the final point. Verbs with several stages queue each later stage with Then, since
 * posted input is handled only after the verb has returned. Deferred steps capture their arguments
 * by value, because the originals are gone by the time they run.
 */
#include <fmt/core.h>

#include <cmath>

#include "app/application.h"
#include "app/script_player.h"
#include "folvane/widgets/action.h"
#include "os/controls.h"

// What a person does with the pointer and the keys.

namespace {

using Action = qynui::MouseEvent::Action;
using std::chrono::milliseconds;

milliseconds ParseTime(const std::string& word) {
  if (ParseNumber(word) < 0) throw ScriptError("time cannot go back");
  // Fractions are dropped: 12.7 becomes 12 milliseconds.
  return milliseconds(static_cast<long>(ParseNumber(word)));
}

/// Points at the row first, because a row may show its controls only under the pointer.
void PointAt(ScriptPlayer& player, const Words& target, std::function<void(KvPoint)> then) {
  player.PostMouse(Action::kMove, player.Locate(std::span(target).first(std::min<std::size_t>(target.size(), 2))));
  // The target is located anew with all its words, because the move may have brought up the part
  // or shifted the row.
  player.Then([&player, target, then = std::move(then)] { then(player.Locate(target)); });
}

using Button = qynui::MouseEvent::Button;

// The count and the button are template parameters because a verb is a plain function pointer and
// cannot carry values of its own.
template <int kClicks, Button kButton = Button::kLeft>
void Click(ScriptPlayer& player, const Words& target) {
  PointAt(player, target, [&player](KvPoint point) { player.PostClick(point, kClicks, kButton); });
}

void ClickTimes(ScriptPlayer& player, const Words& arguments) {
  constexpr int kMost = 10;
  const double clicks = ParseNumber(arguments[0]);
  // A count such as 2.5 is refused rather than rounded.
  if (clicks != std::trunc(clicks) || !IsWithin(clicks, 1, kMost))
    throw ScriptError(fmt::format("a click is pressed 1 to {} times", kMost));
  PointAt(player, {arguments.begin() + 1, arguments.end()},
          [&player, clicks](KvPoint point) { player.PostClick(point, static_cast<int>(clicks)); });
}

void Hover(ScriptPlayer& player, const Words& target) {
  PointAt(player, target, [&player](KvPoint point) { player.PostMouse(Action::kMove, point); });
}

void Drag(ScriptPlayer& player, const Words& arguments) {
  constexpr int kMoves = 4;
  static constexpr milliseconds kTimePerMove{25};
  // The distance is read from the end, so a row and a part may stand before it: "drag list first
  // 40 0" drags the row first of list by 40 to the right.
  const KvPoint distance{ParseNumber(arguments[arguments.size() - 2]), ParseNumber(arguments.back())};
  PointAt(player, {arguments.begin(), arguments.end() - 2}, [&player, distance](KvPoint start) {
    // The first move comes with the press, for handlers that look ahead.
    const auto after = [=](int moves) {
      return start + KvPoint{distance.x * moves / kMoves, distance.y * moves / kMoves};
    };
    player.PostMouse(Action::kDown, start);
    player.PostMouse(Action::kMove, after(1));
    // For a distance of 40 the pointer goes to 10 with the press, then to 20, 30 and 40, each
    // after 25 milliseconds. One more pause precedes the release, so the drag takes at least 100.
    for (int move = 2; move <= kMoves; ++move) {
      player.Wait(kTimePerMove);
      player.Then([&player, point = after(move)] { player.PostMouse(Action::kMove, point); });
    }
    player.Wait(kTimePerMove);
    player.Then([&player, point = after(kMoves)] { player.PostMouse(Action::kUp, point); });
  });
}

void Wheel(ScriptPlayer& player, const Words& arguments) {
  const int notches = static_cast<int>(ParseNumber(arguments[1]));
  // Posted directly, because PostMouse always sends 0 notches.
  player.GetDesktop().Post(
      qynui::MouseEvent{Action::kWheel, player.Locate(std::span(arguments).first(1)), player.modifiers, 1, notches});
}

void Holding(ScriptPlayer& player, const Words& arguments) {
  // ParseKey is given a complete key, so Space is added to the modifiers and then ignored:
  // Ctrl+Shift is read as Ctrl+Shift+Space.
  const auto keys = qynui::ParseKey(arguments[0] + "+Space");
  if (!keys)
    throw ScriptError(fmt::format("\"{}\" is not Ctrl, Alt, Shift or several of them joined by +", arguments[0]));
  player.modifiers = keys->modifiers;
  player.Execute({arguments.begin() + 1, arguments.end()});
}

void Set(ScriptPlayer& player, const Words& arguments) {
  player.PostClick(player.Locate(std::span(arguments).first(1)));
  player.Then([&player, arguments] {
    // Otherwise the keys would go to whatever has the focus, most likely the story.
    if (!player.FindControl(arguments[0]).UI_Contains(qynui::GetFocus()))
      throw ScriptError(fmt::format("\"{}\" cannot be typed into now", arguments[0]));
    player.PostKey("Ctrl+A");
    // With everything selected, typing replaces the old text. An empty text would press nothing
    // and leave the old one, hence Backspace.
    arguments[1].empty() ? player.PostKey("Backspace") : player.PostText(arguments[1]);
    player.PostKey("Return");
  });
}

void Choose(ScriptPlayer& player, const Words& arguments) {
  const std::string arrow = arguments[0] + "-arrow";
  // The arrow is looked up among hidden controls too, so a hidden arrow is reported as hidden
  // instead of the control being clicked in its place.
  Click<1>(player, {player.FindAnyControl(arrow) ? arrow : arguments[0]});
  player.Then([&player, arguments] { Click<1>(player, {arguments[0] + "-list", arguments[1]}); });
}

/// An item's own text may hold a slash, so the longest start of the path that names an item is taken.
void ClickMenuPath(ScriptPlayer& player, const std::string& menu, const std::string& path) {
  std::size_t end = path.size();
  // With items Edit and, below it, Cut/Copy, the path Edit/Cut/Copy is tried whole, then as
  // Edit/Cut, then as Edit, which is clicked. The rest, Cut/Copy, then matches whole in the
  // submenu.
  while (!player.FindControl(menu).UI_RevealItem(path.substr(0, end))) {
    // At 0 the search must stop here: end - 1 would wrap around and search the whole path again
    // without end.
    end = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    if (end == std::string::npos)
      throw ScriptError(fmt::format("the menu has no item \"{}\"", path.substr(0, path.find('/'))));
  }
  player.PostClick(player.Locate(Words{menu, path.substr(0, end)}));
  // The rest waits for a later step, since the click that opens the submenu has only been posted.
  if (end < path.size())
    player.Then([&player, rest = path.substr(end + 1)] { ClickMenuPath(player, "submenu", rest); });
}

void Menu(ScriptPlayer& player, const Words& arguments) {
  player.PostClick(player.Locate(Words{"panel-menu"}));
  player.Then([&player, arguments] { ClickMenuPath(player, "menu", arguments[0]); });
}

void Resize(ScriptPlayer& player, const Words& arguments) {
  constexpr KvReal kSmallest = 200;
  constexpr KvReal kLargest = 8192;
  const KvPoint size{ParseNumber(arguments[0]), ParseNumber(arguments[1])};
  if (!IsWithin(size.x, kSmallest, kLargest) || !IsWithin(size.y, kSmallest, kLargest)) {
    throw ScriptError(fmt::format("a side must be between {} and {}", kSmallest, kLargest));
  }
  // Takes effect at once, unlike posted input.
  player.GetDesktop().UI_SetLocalRectF(KvRect::At({}, size));
}

// The usage strings are checked before a function runs, so they must promise at least as many
// arguments as it reads by index.
const VerbTable kVerbs{
    {"click", "CONTROL [ROW] [PART]", Click<1>},
    {"double-click", "CONTROL [ROW] [PART]", Click<2>},
    {"click-times", "COUNT CONTROL [ROW] [PART]", ClickTimes},
    {"right-click", "CONTROL [ROW] [PART]", Click<1, Button::kRight>},
    {"middle-click", "CONTROL [ROW] [PART]", Click<1, Button::kMiddle>},
    {"hover", "CONTROL [ROW] [PART]", Hover},
    {"drag", "CONTROL DX DY [...]", Drag},
    {"wheel", "CONTROL NOTCHES", Wheel},
    {"holding", "KEYS VERB [...]", Holding},
    {"set", "CONTROL TEXT", Set},
    {"choose", "CONTROL ITEM", Choose},
    {"menu", "PATH", Menu},
    {"resize", "WIDTH HEIGHT", Resize},
    {"type", "TEXT", [](ScriptPlayer& player, const Words& arguments) { player.PostText(arguments[0]); }},
    {"key", "KEY [...]",
     [](ScriptPlayer& player, const Words& keys) {
       for (const auto& key : keys) player.PostKey(key);
     }},
    {"wait", "MILLISECONDS",
     [](ScriptPlayer& player, const Words& arguments) { player.Wait(ParseTime(arguments[0])); }},
    {"skip", "MILLISECONDS", [](ScriptPlayer&, const Words& arguments) { os::AdvanceClocks(ParseTime(arguments[0])); }},
};

}  // namespace
