// Clicks, types and selects at random all over the application, then undoes everything and expects the story back.

#include <fmt/core.h>

#include <iostream>
#include <random>

#include "app/application.h"
#include "folvane/object/boss.h"
#include "folvane/text/selection.h"
#include "support/test_support.h"

namespace {

using qynui::UI_Node;

// Plays a seeded stream of script lines into the application. UseAtRandom takes a Snapshot of the
// story, then hands Play a callback that asks User for one line at a time; User looks at the
// desktop as the lines before have left it. Once the lines run out, the undo history is emptied
// and a second Snapshot must equal the first. After the application is gone, main also demands
// that no boss is still alive.
constexpr const char* kKeys[] = {"Return",    "Return",   "Escape",    "Tab",     "Shift+Tab",   "Space",
                                 "Backspace", "Delete",   "Left",      "Right",   "Up",          "Down",
                                 "Down",      "Alt+Down", "Ctrl+Down", "Ctrl+Up", "Shift+Right", "Home",
                                 "End",       "PageUp",   "PageDown",  "Ctrl+Z",  "Ctrl+Shift+Z"};
// None of these holds a double quote, because NextAction puts the text between quotes without
// escaping it.
constexpr const char* kTexts[] = {"8",  "24",    "-3",   "0", "150", "1e9", "12(",  "abc",
                                  "ro", "Inter", "bold", "[", " ",   "1/2", "é𝔸あ", "Auto"};

class User {
 public:
  User(qynui::Desktop& desktop, unsigned seed) : desktop_(desktop), random_(seed) {}

  std::string NextAction() {
    // The bounds below are cumulative, so a kind's share is its bound minus the one before:
    // double-click gets 50 - 48 = 2 in 100, keys get 78 - 61 = 17, and Selection gets the last 8.
    const int roll = Below(100);
    if (roll < 48) return "click " + Point();
    if (roll < 50) return "double-click " + Point();
    if (roll < 52) return fmt::format("holding {} click {}", Below(2) == 0 ? "Ctrl" : "Alt", Point());
    if (roll < 57) return "hover " + Point();
    if (roll < 60) return fmt::format("wheel {} {}", Point(), Below(9) - 4);
    if (roll < 61) return fmt::format("drag {} {} {}", Point(), Below(200) - 100, Below(200) - 100);
    if (roll < 78) return fmt::format("key {}", kKeys[Below(std::size(kKeys))]);
    if (roll < 86) return fmt::format("type \"{}\"", kTexts[Below(std::size(kTexts))]);
    if (roll < 92) return fmt::format("skip {}", Below(2000));
    return Selection();
  }

 private:
  // Gives 0 to limit - 1. The limit must not be 0, as the remainder would then be undefined.
  int Below(std::size_t limit) { return static_cast<int>(random_() % limit); }

  static void CollectLeaves(UI_Node& node, const KvRect& clip, std::vector<KvRect>& leaves) {
    const KvRect place = node.UI_GetGlobalRect().Intersection(clip);
    // A node that is hidden or clipped away takes its whole subtree with it. The minimum of 1 also
    // keeps Point from calling Below with 0 for a leaf.
    if (!node.UI_IsShown() || place.Width() < 1 || place.Height() < 1) return;
    // A menu draws its rows itself; counting it several times gives them their share.
    if (dynamic_cast<qynui::UI_Menu*>(&node)) leaves.insert(leaves.end(), 8, place);
    if (node.UI_GetChildren().empty() || !node.UI_GetNodeID().empty()) leaves.push_back(place);
    for (const auto& child : node.UI_GetChildren()) CollectLeaves(*child, place, leaves);
  }

  /// Somewhere in a control, mostly of the topmost window.
  std::string Point() {
    const auto windows = desktop_.Windows();
    // Below(10) gives 0 to 9, so 9 keeps nine points in ten inside the last window, and 3 keeps
    // three in ten inside a sticky one.
    const bool staysInWindow =
        !windows.empty() && Below(10) < (windows.back()->GetKind() == qynui::UI_Window::Kind::kSticky ? 3 : 9);
    std::vector<KvRect> leaves;
    CollectLeaves(staysInWindow ? static_cast<UI_Node&>(*windows.back()) : desktop_, desktop_.UI_GetBounds(), leaves);
    // Leaves are drawn with equal chances whatever their area, so a small button is hit as often
    // as a large panel.
    const KvRect place = leaves.empty() ? desktop_.UI_GetBounds() : leaves[Below(leaves.size())];
    return fmt::format("@{},{}", static_cast<int>(place.left) + Below(place.Width()),
                       static_cast<int>(place.top) + Below(place.Height()));
  }

  std::string Selection() {
    // A person cannot select behind a menu or a dialog.
    if (!desktop_.NodeAt({})) return "key Escape";
    constexpr const char* kWhole[] = {"all", "frame", "nothing"};
    if (Below(5) == 0) return fmt::format("select {}", kWhole[Below(std::size(kWhole))]);
    const TextIndex length = QueryActiveStory()->WholeRange().end;
    // The + 1 lets a selection start behind the last character and keeps the limit above 0 for an
    // empty story.
    const TextIndex start = Below(length + 1);
    // With length 10, start 8 and a draw of 5, the end 13 is cut to 10. A draw of 0 gives a caret.
    return fmt::format("select {} {}", start, std::min(length, start + Below(Below(2) == 0 ? 2 : 12)));
  }

  qynui::Desktop& desktop_;
  std::mt19937 random_;
};

// Equality takes in the text, the run boundaries and the attributes, so the same attributes spread
// over two runs instead of one count as a difference.
struct Snapshot {
  Snapshot() {
    const Ref story = QueryActiveStory();
    text = story->GetText();
    for (const AttributeRun& run : story->GetRuns({0, story->TotalLength()}))
      runs.emplace_back(run.range, *run.character, *run.paragraph);
  }
  bool operator==(const Snapshot&) const = default;

  std::u32string text;
  std::vector<std::tuple<RangeData, AttributeBossList, AttributeBossList>> runs;
};

void UseAtRandom(ApplicationOptions options, unsigned seed, int actions) {
  Application application(std::move(options));
  const Snapshot before;
  User user(application.GetDesktop(), seed);
  constexpr int kClosingEscapes = 8;
  // Five actions make this 13: the values 13 down to 9 play random lines, 8 down to 1 press
  // Escape, and 0 ends the script. The Escapes close menus and dialogs before the undoing starts.
  int left = actions + kClosingEscapes;
  application.Play(
      [&]() -> std::optional<std::string> {
        if (left == 0) return std::nullopt;
        const std::string line = left-- > kClosingEscapes ? user.NextAction() : "key Escape";
        // The flush gets the line out before it is played, so the log names the culprit even if
        // the process dies.
        std::cout << line << std::endl;
        return line;
      },
      "random", std::cerr);

  while (QuerySession<IUndoHistory>()->Undo()) {
  }
  if (Snapshot() != before) throw std::runtime_error("undoing everything did not restore the story");
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 4) throw std::runtime_error("usage: random_use SEED ACTIONS en|ja");
  const test::TempFolder folder;
  ApplicationOptions options{.dataFolder = folder.Path()};
  if (std::string_view(argv[3]) == "ja")
    options.locale = {KvLocaleId::FeatureSet::kCJK, KvLocaleId::Language::kJapanese};
  // The Application is local to this call, so it is already destroyed when the live bosses are
  // counted.
  UseAtRandom(options, std::stoul(argv[1]), std::stoi(argv[2]));
  if (Boss::LiveCount() != 0) throw std::runtime_error(fmt::format("{} bosses were never released", Boss::LiveCount()));
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
