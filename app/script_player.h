#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "folvane/ui/desktop.h"

class Application;
class ScriptPlayer;

/// What is wrong with a line; the player adds the file and the line number.
struct ScriptError : std::runtime_error {
  using runtime_error::runtime_error;
};

using Words = std::vector<std::string>;
using Lines = std::vector<std::string>;

/// The first word of a line.
struct Verb {
  std::string_view name;

  /// Its arguments, which also say how many it takes: "CONTROL [ROW]", or with "..." any number more.
  std::string_view usage;

  /// Input is only posted here, and is handled after this returns. What must see its effect goes into `Then`.
  void (*run)(ScriptPlayer& player, const Words& arguments);
};

/// Something besides a control that `print` and `expect` can look at.
struct Subject {
  std::string_view name;
  std::string_view usage;
  Lines (*describe)(ScriptPlayer& player, const Words& arguments);
};

/// Each adds to the script language. Define them at namespace scope, and list the additions in docs/SCRIPTS.md.
struct VerbTable {
  VerbTable(std::initializer_list<Verb> verbs);
};
struct SubjectTable {
  SubjectTable(std::initializer_list<Subject> subjects);
};

/// Gives the next line of a script; none at its end.
using LineSource = std::function<std::optional<std::string>()>;

/// Plays a script as the desktop's input. The screen is painted before each step, as it would be for a person.
class ScriptPlayer final : public qynui::InputSource {
 public:
  ScriptPlayer(Application& application, LineSource nextLine, std::string name, std::ostream& output);

  void Pump() override;

  /// With the message "FILE:LINE: what".
  void ThrowIfFailed() const;

  Application& GetApplication() const { return application_; }
  qynui::Desktop& GetDesktop() const;
  std::ostream& Output() const { return output_; }

  /// Runs `step` once what has been posted so far is handled. Steps of one line run in order.
  void Then(std::function<void()> step);

  /// Lets events and timers run until `attempt` no longer throws `ScriptError`. After 10 seconds its error counts.
  void Retry(std::function<void()> attempt);

  void Wait(std::chrono::milliseconds time);

  /// The visible control of that name, in the topmost window that has one. `within` narrows the search.
  qynui::UI_Node& FindControl(const std::string& name, qynui::UI_Node* within = nullptr) const;

  /// The same, hidden controls too; null when there is none.
  qynui::UI_Node* FindAnyControl(const std::string& name) const;

  /// Whether finding a control scrolls the views around it until it is in sight, as a person would before pointing.
  enum class Reveal { kScroll, kAsItIs };

  /// Where to point for CONTROL [ROW [PART]], after scrolling the row into view; or for @X,Y.
  KvPoint Locate(std::span<const std::string> target, Reveal reveal = Reveal::kScroll) const;

  /// The lines of a subject with its arguments, or of a control.
  Lines Describe(std::span<const std::string> subject);

  void PostMouse(qynui::MouseEvent::Action action, KvPoint point, int clicks = 1,
                 qynui::MouseEvent::Button button = qynui::MouseEvent::Button::kLeft);
  /// Presses and releases `clicks` times in a row, as a double click does for 2.
  void PostClick(KvPoint point, int clicks = 1, qynui::MouseEvent::Button button = qynui::MouseEvent::Button::kLeft);
  /// Each key is pressed and then released, as on a keyboard.
  void PostKey(std::string_view name);
  void PostText(std::string_view text);
  void PostPressAndRelease(const qynui::KeyEvent& press);

  /// Held for the pointer events of the current line.
  qynui::Modifiers modifiers;

  /// Runs the words as if they were a line.
  void Execute(const Words& words);

 private:
  /// Answers false to be called again a little later.
  using Step = std::function<bool()>;

  bool StartNextLine();

  Application& application_;
  std::string name_;
  std::ostream& output_;
  LineSource nextLine_;
  int lineNumber_ = 0;
  std::deque<Step> steps_;
  std::optional<std::string> failure_;
};

/// Splits at blanks, with double quotes and the escapes \" \\ \r \n, up to a # outside quotes.
Words SplitWords(std::string_view line);

/// Throws `ScriptError` for anything else. Whole numbers may be written as 0x1B03.
double ParseNumber(const std::string& word);
