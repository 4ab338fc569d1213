#pragma once

#include <vector>

#include "folvane/object/geometry.h"
#include "folvane/object/string.h"
#include "folvane/object/unknown.h"

// The control strip is a row of widget sets. Registers say which sets exist; suites say which are shown now, and where.

/// One widget set.
struct ControlStripItem {
  RsrcID widgetSetID{};  ///< Its view.
  PluginID pluginID{};
  KvReal position = 0;  ///< Lower numbers stand further left.
  KvString name;
  KvString label;  ///< Its tip.
  KvString category;
  KvReal width = 0;  ///< It is left out where less room remains than this, or than its view takes.
};

class IControlStripRegister : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IControlStripRegister");
  static constexpr ServiceID kService = NamedID("ControlStripService");

  /// Appends to both lists.
  virtual void RegisterWidgetSets(std::vector<KvIID>& setIDs, std::vector<ControlStripItem>& items) const = 0;
};

/// On the boss of a register. Several suites may name one set.
class IControlStripWidgetSuite : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IControlStripWidgetSuite");

  virtual void AppendWidgetSets(std::vector<ControlStripItem>& items) const = 0;
};

/// In the session preferences.
class IControlStripPrefs : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x11509};
  static constexpr std::int32_t kCharacterFirst = 1;
  static constexpr std::int32_t kParagraphFirst = 2;

  virtual std::int32_t GetArrangement() const = 0;
};

/// A utility.
class IControlStripUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1150C};

  /// What the strip's controls would change.
  enum class Context { kSelection = 0, kDefaults = 1 };
  virtual Context GetContext() const = 0;
};

/// A utility.
class IToolUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x19B};

  /// The pointer is the tool while a frame is selected.
  enum class ToolType { kPointer = 0x01, kText = 0x80 };
  virtual ToolType GetActiveToolType() const = 0;
};

/// The strip: a panel that builds its own children.
inline constexpr ClassID kControlStripBoss = NamedID("ControlStripBoss");

// The host's own sets.
inline constexpr PluginID kControlStripPluginID{0x11501};
inline constexpr RsrcID kTextModeSetView{51900};
inline constexpr RsrcID kTextModeSeparatorSetView{54000};
inline constexpr RsrcID kParagraphSetView = NamedID("ParagraphSetView");

// The observers of the two buttons that choose the arrangement.
inline constexpr ImplementationID kCharacterModeObserverImpl = NamedID("CharacterModeObserver");
inline constexpr ImplementationID kParagraphModeObserverImpl = NamedID("ParagraphModeObserver");
