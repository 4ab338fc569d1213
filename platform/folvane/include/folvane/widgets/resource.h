#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "folvane/object/boss_table.h"
#include "folvane/ui/node.h"

// The host's widget classes. Each has `IControlView`, `ISubject` and `IEventHandler`.

/// Draws nothing by itself: the parent of widgets with a view of their own.
inline constexpr ClassID kBaseWidgetBoss = NamedID("BaseWidgetBoss");
/// With `IPanelControlData`. Every widget that has children derives from it.
inline constexpr ClassID kPanelWidgetBoss = NamedID("PanelWidgetBoss");
/// With `ITextControlData`.
inline constexpr ClassID kStaticTextWidgetBoss = NamedID("StaticTextWidgetBoss");
inline constexpr ClassID kIconWidgetBoss = NamedID("IconWidgetBoss");
inline constexpr ClassID kSeparatorWidgetBoss = NamedID("SeparatorWidgetBoss");
/// A press broadcasts `kTrueStateMsg` under `IBooleanControlData::kIID`. It is flat when it has only an icon.
inline constexpr ClassID kButtonWidgetBoss = NamedID("ButtonWidgetBoss");
/// With `ITriStateControlData` and `IBooleanControlData`.
inline constexpr ClassID kCheckBoxWidgetBoss = NamedID("CheckBoxWidgetBoss");
inline constexpr ClassID kToggleButtonWidgetBoss = NamedID("ToggleButtonWidgetBoss");
/// Plain text, with `ITextControlData`.
inline constexpr ClassID kEditBoxWidgetBoss{0x679};
/// With `IStringListControlData` and `IDropDownListController`.
inline constexpr ClassID kDropDownWidgetBoss = NamedID("DropDownWidgetBoss");
/// An edit box and a drop-down in one box, with the data interfaces of both (field.h).
inline constexpr ClassID kComboBoxWidgetBoss = NamedID("ComboBoxWidgetBoss");
/// An edit box with nudge arrows, `ITextValue` and `ITextDataValidation` (field.h).
inline constexpr ClassID kNumberFieldWidgetBoss = NamedID("NumberFieldWidgetBoss");
/// A number field with a drop-down of presets.
inline constexpr ClassID kNumberComboWidgetBoss = NamedID("NumberComboWidgetBoss");
/// A panel with `IWindow` and `IOwnerLink` (window.h).
inline constexpr ClassID kWindowBoss = NamedID("WindowBoss");
/// A panel with `IDialog`; its text is the title (window.h).
inline constexpr ClassID kDialogBoss = NamedID("DialogBoss");

/// How a number field shows its value, and what it accepts, in the units that it shows.
struct NumberFormat {
  enum class Unit { kNone, kPoints, kPercent, kDegrees };

  Unit unit = Unit::kNone;
  KvReal minimum = -1e9;
  KvReal maximum = 1e9;
  KvReal step = 1;  ///< Of a nudge; ten times that with Shift.
  int decimals = 3;
};

enum class OnlyIn { kAnyLocale, kRoman, kCJK };
bool AppliesToLocale(OnlyIn locale);

/// One widget and its children. Name the fields that matter, in this order.
struct WidgetResource {
  ClassID boss = kPanelWidgetBoss;
  WidgetID id{};
  std::string_view name;  ///< For scripts.
  KvRect frame;           ///< In the parent.
  KvString text;
  std::string_view icon;
  KvString tip;
  NumberFormat number;
  std::vector<KvString> items;  ///< Of a list; "-" is a separator.
  std::vector<BossEntry> with;  ///< On top of the boss class, for this widget alone.
  qynui::TextStyle style;
  bool wraps = false;
  std::optional<KvColor> background;
  qynui::Anchor anchor;
  bool shown = true;
  bool enabled = true;
  OnlyIn locale = OnlyIn::kAnyLocale;
  RsrcID view{};  ///< Another view to add as the first child, with its own frame.
  std::vector<WidgetResource> children;
};

/// Declares views to the host. Define it at namespace scope.
struct ViewTable {
  ViewTable(std::initializer_list<std::pair<RsrcID, WidgetResource>> views);

  /// Null for an unknown view.
  static const WidgetResource* Find(RsrcID id);
};
