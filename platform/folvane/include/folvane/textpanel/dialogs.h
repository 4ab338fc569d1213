#pragma once

#include "folvane/object/unknown.h"
#include "folvane/text/attribute.h"

/// Says which resources make a dialog, or one page of a dialog. On its boss.
class ITextPanelData : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("ITextPanelData");

  /// The view with the controls.
  virtual RsrcID GetViewRsrcID() const = 0;
  virtual void SetViewRsrcID(RsrcID id) = 0;

  /// The owner of both resources.
  virtual PluginID GetPluginID() const = 0;
  virtual PluginID SetPluginID(PluginID id) = 0;

  /// Of the resources' layout. There has been only one.
  virtual void SetVersion(std::int32_t version) = 0;
  virtual std::int32_t GetVersion() const = 0;

  /// The view whose text is the title.
  virtual RsrcID GetTitleRsrcID() const = 0;
  virtual void SetTitleRsrcID(RsrcID id) = 0;
};

/// One page of a dialog: what its `ITextPanelData` names, or else its own text and children. Scripts address its tab
/// as `name`-tab.
inline constexpr ClassID kDialogPageBoss = NamedID("DialogPageBoss");
/// A dialog that is put together in the same way. Where its children are pages, it lists them and shows one.
inline constexpr ClassID kTextDialogBoss = NamedID("TextDialogBoss");

/// The view exists, in this locale.
bool CanOpenDialog(RsrcID view);

struct DialogStart {
  WidgetID page{};               ///< By default the first.
  AttributeBossList attributes;  ///< Applied to the selection first, as part of what the dialog does.
};

/// Runs the dialog of a view. True for OK; false also when it cannot be opened.
bool OpenDialog(RsrcID view, const DialogStart& start = {});

/// The component of actions that open the dialog whose view has the action's number, while something is selected.
inline constexpr ClassID kOpenDialogActionsBoss = NamedID("OpenDialogActionsBoss");

// The dialogs that edit a list of attributes, which they remember until the application quits.

/// OK applies the list to the selection.
inline constexpr ClassID kCharacterStyleDialogBoss = NamedID("CharacterStyleDialogBoss");
/// OK selects the next text that has all of the list.
inline constexpr ClassID kFindFormatDialogBoss = NamedID("FindFormatDialogBoss");

// The dialogs of the host's other plug-ins.

constexpr RsrcID ViewOfPlugIn(PluginID plugin, std::uint16_t number) { return RsrcID{ToNumber(plugin) << 16 | number}; }

inline constexpr RsrcID kTatechuyokoDialog{0xC801};
inline constexpr RsrcID kRubyDialog{0xC815};
inline constexpr RsrcID kWarichuDialog{0xC833};
inline constexpr RsrcID kGridDialog = ViewOfPlugIn(PluginID{0xC201}, 1020);

inline constexpr RsrcID kKentenDialog = ViewOfPlugIn(PluginID{0xC701}, 1001);
inline constexpr WidgetID kKentenDialogWidgetID{0xC702};
inline constexpr WidgetID kCustomKentenPageWidgetID{0xC764};
inline constexpr WidgetID kKentenKindPageWidgetID{0xC765};

/// Opens on the page that `IMojikumiPrefs` names.
inline constexpr RsrcID kMojikumiDialog = ViewOfPlugIn(PluginID{0xC101}, 1000);
inline constexpr ClassID kMojikumiDialogBoss = NamedID("MojikumiDialogBoss");

/// In the session preferences; not stored.
class IMojikumiPrefs : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xC103};

  enum class Mode { kBasic = 0, kDetailed = 1 };
  virtual Mode GetMode() const = 0;
  virtual void SetMode(Mode mode) = 0;
};

// The observers of the host's own controls.

/// An edit box. Text turns ruby on, and none turns it off.
inline constexpr ImplementationID kRubyTextObserverImpl = NamedID("RubyTextObserver");
/// An edit box. Its first character becomes the custom mark.
inline constexpr ImplementationID kKentenCharacterObserverImpl = NamedID("KentenCharacterObserver");
/// A field in percent.
inline constexpr ImplementationID kAutoLeadingObserverImpl = NamedID("AutoLeadingObserver");
