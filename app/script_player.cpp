/*
 * Plays a script by turning its lines into posted input and deferred steps. Each call of Pump
 * paints, then either runs the step at the head of the queue or, when none is waiting, reads on to
 * the next line that has words. Execute looks up the first word among the verbs that VerbTable
 * objects have registered; the verb posts events at once and queues what must follow with Then,
 * Retry or Wait. Names are resolved against the tree as it stands when FindControl, Locate or
 * Describe runs. A ScriptError ends the play: Pump keeps it with its line number until
 * ThrowIfFailed is called.
 */
#include "app/script_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/application.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/translation.h"
#include "folvane/ui/value_controls.h"
#include "folvane/widgets/action.h"

namespace {

using namespace std::chrono_literals;
using qynui::UI_Node;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 10s;
// The pause after a step that answered false, so that waiting does not keep the processor busy.
constexpr auto kPollPeriod = 5ms;

// One map for each entry type, made on first use, because tables in other source files may fill it
// while globals are still being constructed, in an order the language leaves open. The keys are
// views, so the names must live as long as the program, as string literals do.
template <class Entry>
std::map<std::string_view, Entry>& Known() {
  static std::map<std::string_view, Entry> entries;
  return entries;
}

// The usage text itself sets the limits. Words before the first one starting with [ are required,
// and without "..." the number of words is also the maximum: "CONTROL [ROW] [PART]" takes 1 to 3
// arguments, "CONTROL DX DY [...]" takes 3 or more.
template <class Entry>
void CheckUsage(const Entry& entry, std::size_t count) {
  const Words parameters = SplitWords(entry.usage);
  const auto required =
      std::ranges::find_if(parameters, [](const auto& word) { return word.starts_with('['); }) - parameters.begin();
  const bool open = entry.usage.find("...") != std::string_view::npos;
  if (count < static_cast<std::size_t>(required) || (count > parameters.size() && !open)) {
    throw ScriptError(fmt::format("usage: {} {}", entry.name, entry.usage));
  }
}

/// Windows from the top down, and within each in the order of the tree.
void Collect(UI_Node& node, bool hiddenToo, std::vector<UI_Node*>& named) {
  // A hidden node takes its whole subtree with it.
  if (!hiddenToo && !node.UI_IsShown()) return;
  if (!node.UI_GetNodeID().empty()) named.push_back(&node);
  std::vector children(node.UI_GetChildren().begin(), node.UI_GetChildren().end());
  if (&node == qynui::Desktop::Current()) std::ranges::reverse(children);
  for (const auto& child : children) Collect(*child, hiddenToo, named);
}

UI_Node* Find(UI_Node& root, const std::string& name, bool hiddenToo) {
  std::vector<UI_Node*> named;
  Collect(root, hiddenToo, named);
  const auto found = std::ranges::find(named, name, &UI_Node::UI_GetNodeID);
  return found == named.end() ? nullptr : *found;
}

}  // namespace

VerbTable::VerbTable(std::initializer_list<Verb> verbs) {
  // A name that is already known keeps its first entry, since emplace does not overwrite.
  for (const Verb& verb : verbs) Known<Verb>().emplace(verb.name, verb);
}

SubjectTable::SubjectTable(std::initializer_list<Subject> subjects) {
  for (const Subject& subject : subjects) Known<Subject>().emplace(subject.name, subject);
}

// Quotes may open and close inside a word: a"b c"d is the single word ab cd.
Words SplitWords(std::string_view line) {
  Words words;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (!quoted && c == '#') break;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      inWord = false;
      continue;
    }
    // An opening quote starts a word too, so "" gives an empty argument rather than none.
    if (!std::exchange(inWord, true)) words.emplace_back();
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == '\\' && quoted && i + 1 < line.size()) {
      c = line[++i];
      // Any other escaped character stands for itself, which covers the quotation mark and the
      // backslash.
      c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    words.back() += c;
  }
  if (quoted) throw ScriptError("a quotation mark is missing");
  return words;
}

double ParseNumber(const std::string& word) {
  constexpr double kLargest = 1e9;
  char* end = nullptr;
  const double number = std::strtod(word.c_str(), &end);
  // An empty word would otherwise pass as 0, because strtod stops right at the terminator. The
  // negated comparison also refuses NaN, and the limit keeps accepted values within a 32-bit int
  // for callers that cast them.
  if (word.empty() || *end != '\0' || !(std::abs(number) <= kLargest))
    throw ScriptError(fmt::format("\"{}\" is not a number", word));
  return number;
}

// The application and the output are held by reference and must outlive the player.
ScriptPlayer::ScriptPlayer(Application& application, LineSource nextLine, std::string name, std::ostream& output)
    : application_(application), name_(std::move(name)), output_(output), nextLine_(std::move(nextLine)) {}

qynui::Desktop& ScriptPlayer::GetDesktop() const { return application_.GetDesktop(); }

void ScriptPlayer::Pump() {
  try {
    GetDesktop().Paint();
    if (const auto missing = MissingTranslations(); !missing.empty()) {
      throw ScriptError(fmt::format("the key \"{}\" has no text in any string table", *missing.begin()));
    }
    if (steps_.empty()) {
      // The verb runs within this call, but the steps it queues begin with the next Pump, after
      // another painting.
      if (!StartNextLine()) GetDesktop().Quit();
      return;
    }
    // What the step adds comes before the steps that were waiting behind it.
    std::deque<Step> later = std::exchange(steps_, {});
    // A finished step is dropped; an unfinished one stays and is called again by a later Pump. If
    // A runs while B waits, and A adds C, the queue becomes C, B.
    if (later.front()()) {
      later.pop_front();
    } else {
      event_loop::Sleep(kPollPeriod);
    }
    std::ranges::move(later, std::back_inserter(steps_));
  } catch (const ScriptError& error) {
    failure_ = fmt::format("{}:{}: {}", name_, lineNumber_, error.what());
    GetDesktop().Quit();
  }
}

bool ScriptPlayer::StartNextLine() {
  // Cleared for each line and not for each step, so held keys last through the deferred steps of
  // their line.
  modifiers = {};
  while (const auto line = nextLine_()) {
    // Blank lines and comments count too, so that an error names the line as an editor shows it.
    ++lineNumber_;
    if (const Words words = SplitWords(*line); !words.empty()) {
      Execute(words);
      return true;
    }
  }
  return false;
}

void ScriptPlayer::Execute(const Words& words) {
  const auto verb = Known<Verb>().find(words.front());
  if (verb == Known<Verb>().end()) {
    std::vector<std::string_view> names;
    for (const auto& entry : Known<Verb>()) names.push_back(entry.first);
    throw ScriptError(fmt::format("unknown verb \"{}\"; the verbs are: {}", words.front(), fmt::join(names, ", ")));
  }
  CheckUsage(verb->second, words.size() - 1);
  // The argument list is a temporary that ends with this statement, so a verb must copy whatever
  // its deferred steps need.
  verb->second.run(*this, {words.begin() + 1, words.end()});
}

// Pump does not let a ScriptError out, so whoever runs the desktop has to ask here afterwards.
void ScriptPlayer::ThrowIfFailed() const {
  if (failure_) throw std::runtime_error(*failure_);
}

void ScriptPlayer::Then(std::function<void()> step) {
  steps_.emplace_back([step = std::move(step)] { return step(), true; });
}

void ScriptPlayer::Retry(std::function<void()> attempt) {
  // The deadline is set when the step is queued, not at its first attempt. The attempt runs from
  // its beginning each time, so it must bear being repeated.
  steps_.emplace_back([attempt = std::move(attempt), deadline = Clock::now() + kPatience] {
    try {
      attempt();
      return true;
    } catch (const ScriptError&) {
      if (Clock::now() >= deadline) throw;
      return false;
    }
  });
}

void ScriptPlayer::Wait(std::chrono::milliseconds time) {
  // Two steps, so that the time starts when the queue gets here and not when the line was read.
  Then([this, time] { steps_.emplace_back([end = Clock::now() + time] { return Clock::now() >= end; }); });
}

UI_Node& ScriptPlayer::FindControl(const std::string& name, UI_Node* within) const {
  UI_Node& root = within ? *within : GetDesktop();
  if (UI_Node* control = Find(root, name, false)) return *control;
  // The second search only serves the message: a hidden control is told apart from a misspelt
  // name.
  if (Find(root, name, true)) throw ScriptError(fmt::format("the control \"{}\" is hidden", name));

  std::vector<UI_Node*> visible;
  Collect(root, false, visible);
  // The set sorts the names and drops duplicates.
  std::set<std::string_view> names;
  for (const UI_Node* node : visible) names.insert(node->UI_GetNodeID());
  throw ScriptError(fmt::format("unknown control \"{}\"; the controls are: {}", name, fmt::join(names, ", ")));
}

// A visible control wins over a hidden one of the same name, even if the hidden one comes first in
// the tree.
UI_Node* ScriptPlayer::FindAnyControl(const std::string& name) const {
  UI_Node* visible = Find(GetDesktop(), name, false);
  return visible ? visible : Find(GetDesktop(), name, true);
}

KvPoint ScriptPlayer::Locate(std::span<const std::string> target, Reveal reveal) const {
  // For @12,40 the comma is at 3, so the parts are 12 and 40. Without a comma the word is taken as
  // a control's name.
  if (const std::size_t comma = target[0].find(','); target[0].starts_with('@') && comma != std::string::npos) {
    return {ParseNumber(target[0].substr(1, comma - 1)), ParseNumber(target[0].substr(comma + 1))};
  }
  UI_Node* control = &FindControl(target[0]);
  if (reveal == Reveal::kScroll) qynui::RevealInScrollViews(*control);
  KvRect place = control->UI_GetGlobalRect();
  if (target.size() > 1) {
    const auto row = control->UI_RevealItem(target[1]);
    if (!row) throw ScriptError(fmt::format("\"{}\" has no row \"{}\"", target[0], target[1]));
    // A row without a node has a place to point at, but nothing in which to look for a part.
    if (target.size() > 2 && !row->node)
      throw ScriptError(fmt::format("the rows of \"{}\" have no controls", target[0]));
    if (target.size() > 2) control = &FindControl(target[2], row->node);
    place = target.size() > 2 ? control->UI_GetGlobalRect() : row->rect;
  }
  return place.Center();
}

Lines ScriptPlayer::Describe(std::span<const std::string> subject) {
  // A subject hides a control of the same name.
  if (const auto known = Known<Subject>().find(subject[0]); known != Known<Subject>().end()) {
    CheckUsage(known->second, subject.size() - 1);
    return known->second.describe(*this, {subject.begin() + 1, subject.end()});
  }
  UI_Node* control = &FindControl(subject[0]);
  if (subject.size() > 3) throw ScriptError("usage: CONTROL [ROW [PART]]");
  if (subject.size() > 1) {
    const auto row = control->UI_RevealItem(subject[1]);
    if (!row || !row->node)
      throw ScriptError(fmt::format("\"{}\" has no row \"{}\" with controls", subject[0], subject[1]));
    control = subject.size() > 2 ? &FindControl(subject[2], row->node) : row->node;
  }
  return control->UI_Describe();
}

void ScriptPlayer::PostMouse(qynui::MouseEvent::Action action, KvPoint point, int clicks,
                             qynui::MouseEvent::Button button) {
  GetDesktop().Post(qynui::MouseEvent{action, point, modifiers, clicks, 0, button});
}

// The pointer arrives first, then each press carries its place in the series: 2 clicks post down
// 1, up 1, down 2, up 2.
void ScriptPlayer::PostClick(KvPoint point, int clicks, qynui::MouseEvent::Button button) {
  using Action = qynui::MouseEvent::Action;
  PostMouse(Action::kMove, point);
  for (int click = 1; click <= clicks; ++click) {
    PostMouse(Action::kDown, point, click, button);
    PostMouse(Action::kUp, point, click, button);
  }
}

void ScriptPlayer::PostKey(std::string_view name) {
  const auto key = qynui::ParseKey(name);
  if (!key) throw ScriptError(fmt::format("unknown key \"{}\"", name));
  PostPressAndRelease(*key);
}

void ScriptPlayer::PostText(std::string_view text) {
  // Goes by code points, so a character of several UTF-8 bytes is one key press.
  for (const char32_t character : ToUtf32(text)) {
    const std::string typed = ToUtf8(std::u32string(1, character));
    if (typed == "\r" || typed == "\n") {
      PostKey("Return");
    } else {
      PostPressAndRelease(
          qynui::KeyEvent{.key = typed == " " ? qynui::Key::kSpace : qynui::Key::kCharacter, .text = typed});
    }
  }
}

void ScriptPlayer::PostPressAndRelease(const qynui::KeyEvent& press) {
  GetDesktop().Post(press);
  // The release carries the key's code but no text; the text goes with the press alone.
  GetDesktop().Post(qynui::KeyEvent{.type = qynui::KeyEvent::Type::kRelease,
                                    .key = press.key,
                                    .character = qynui::GetKeyCode(press),
                                    .modifiers = press.modifiers});
}
