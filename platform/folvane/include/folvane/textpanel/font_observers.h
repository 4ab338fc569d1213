#pragma once

#include <map>

#include "folvane/fontmenu/font_source.h"
#include "folvane/object/command.h"
#include "folvane/text/text_model.h"
#include "folvane/textpanel/observers.h"

/// The protocol on the session under which a font widget says that the user's choice is final. The font that was
/// applied last, or is applied during the same event, then becomes the most recent one.
inline constexpr KvIID kFontCommitProtocol{0xE11E};
inline constexpr ClassID kFontCommittedMsg{0xE1E1};
inline constexpr ClassID kFontChosenFromListMsg{0xE1E9};

/// An optional `IBoolData` on a family widget. While it is off, what the widget shows is not applied. It starts on.
inline constexpr KvIID kAppliesChoiceIID{0xE11D};
inline constexpr ImplementationID kAppliesChoiceImpl = NamedID("AppliesChoice");

/// On a family widget: the style that its entry names, as in "Family :Style" or "Family Style". Empty for a family.
class IStyleNameData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xD0F};

  virtual KvString GetText() const = 0;
};
inline constexpr ImplementationID kStyleNameDataImpl = NamedID("StyleNameData");

/// Keeps a family widget in step with the target.
///
/// The widget's *entry* is its `ITextControlData` or, without one, the selected row of its list. Reading sets the entry
/// without notification: the family's name, in square brackets when it is not installed, and blank for several.
/// A combo box is applied when it broadcasts its text, any other widget when it broadcasts its list selection. An entry
/// that names no installed font changes nothing. Each run gets the new family's style that looks most like its own.
class CFontFamilyObserver : public TextTargetObserver {
 public:
  explicit CFontFamilyObserver(IKvUnknown* boss);

  void AutoAttach() override;
  void Update(const Notification& notification) override;

 protected:
  bool TargetToWidget(const ITextTargetAttributes& target) override;
  bool WidgetToTarget(ITextTargetAttributes& target) override;

  /// Fills the list anew, as the next two say. A family is listed unless all of its fonts are skipped.
  void Init();
  virtual bool SkipFont(const IKvFont&) const { return false; }
  virtual bool ShouldIncludeInRecents() const { return true; }

 private:
  void RememberAppliedFamily();

  FamilyPtr applied_;  ///< Until the choice is committed.
};

/// Keeps a style combo box in step with the target. It lists the styles that all of the target's families have, and
/// fills the `IVarFontAuxiliaryInfo` of the related axes button.
class CFontStyleObserver : public TextTargetObserver {
 public:
  explicit CFontStyleObserver(IKvUnknown* boss, const TextAttrBindingRecord& binding = {.attribute = attr::kFontStyle});

  void AutoAttach() override;
  void Update(const Notification& notification) override;

 protected:
  bool TargetToWidget(const ITextTargetAttributes& target) override;
  bool WidgetToTarget(ITextTargetAttributes& target) override;

  /// Fills the list, when it is to hold other styles.
  virtual bool InitMenuStuff(const std::vector<KvString>& styles);

  /// The coordinates of the styles that are no named instance.
  const std::map<KvString, DesignVector>& GetExtraAxesInfo() const { return extraAxes_; }
  void BindExtraAxesInfo(const KvString& style, DesignVector axes) { extraAxes_[style] = std::move(axes); }

 private:
  std::vector<KvString> listed_;
  std::map<KvString, DesignVector> extraAxes_;
};

/// What applying a family widget's entry would give the selected text, run by run, as the family observer applies
/// it: each run the named style or else the family's style that looks most like its own. None when the entry names no
/// installed font.
std::vector<AttributeEdit> SelectionEditsForFont(const KvString& entry);

/// Applies a character style to the selection. Where that would leave a run in a font style which its family lacks,
/// the run gets the nearest one.
void ApplyCharacterStyle(const AttributeBossList& style);

inline constexpr WidgetID kVarFontButtonWidgetID{0x2283F};

/// The attribute classes through which a font widget names a font.
struct FontAttrClasses {
  AttributeKey<UID> family = attr::kFontFamily;
  AttributeKey<KvString> style = attr::kFontStyle;
};
using IFontAttrClassData = IValueData<FontAttrClasses, KvIID{0xE10E}>;
inline constexpr ImplementationID kFontAttrClassDataImpl = NamedID("FontAttrClassData");

/// On the axes button: the target's variable font. It has a coordinate for each axis, and none for any other target.
class IVarFontAuxiliaryInfo : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x22821};
  using CommandSequence = std::unique_ptr<CmdUtils::SequenceContext>;

  virtual const FamilyPtr& GetFontFamily() const = 0;
  virtual void SetFontFamily(FamilyPtr family) = 0;

  /// -1 until coordinates were set.
  virtual std::int32_t GetAxisCount() const = 0;
  virtual const DesignVector& GetCoordinates() const = 0;
  virtual void SetCoordinates(DesignVector coordinates) = 0;

  virtual AttributeKey<UID> GetFamilyAttrClass() const = 0;
  virtual AttributeKey<KvString> GetStyleAttrClass() const = 0;

  virtual void SetInstanceName(KvString name) = 0;
  virtual KvString GetInstanceName() const = 0;

  /// The sequence of a change that is under way. Replacing it ends it.
  virtual void SetCommandSequence(CommandSequence sequence) = 0;
  virtual const CommandSequence& GetCommandSequence() const = 0;
};

/// The style for text at these coordinates: of the named instances in the file of `instance`, the nearest.
KvString MakeStyleName(const IFontFamily& family, const DesignVector& coordinates, const KvString& instance);

/// The fonts that the text uses. On the story.
class IDocumentFontList : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E02};

  /// Looks through the text, if it has changed.
  virtual void Update() = 0;
  virtual bool Contains(const IKvFont& font) const = 0;
};
