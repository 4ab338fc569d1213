#pragma once

#include <span>

#include "folvane/object/session.h"
#include "folvane/text/text_model.h"

inline constexpr ClassID kSelectionBoss = NamedID("SelectionBoss");

/// Broadcast on the selection's subject under `ITextSelection::kIID` when something else is selected. The story's
/// own changes are repeated there.
inline constexpr ClassID kSelectionChangedMsg = NamedID("SelectionChanged");

/// What the user has selected. Selecting is never an undo step.
class ITextSelection : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x2D3};

  enum class Kind { kNothing, kText, kFrame };

  virtual Ref<ITextModel> QueryStory() const = 0;
  virtual Kind GetKind() const = 0;

  /// The whole story while the frame is selected.
  virtual RangeData GetRange() const = 0;

  virtual void SelectText(RangeData range) = 0;
  virtual void SelectFrame() = 0;
  virtual void DeselectAll() = 0;

  /// Replaces the selected text as typing does, and puts the caret behind it.
  virtual void TypeText(std::u32string_view text) = 0;
};

enum class FeatureState : std::uint32_t { kOff, kOn, kMixed };

struct FontReference {
  UID family{};
  KvString style;

  bool operator==(const FontReference&) const = default;
};

/// The formatting of the selection, with resolved values. On the selection's boss.
///
/// A caret shows the character before it, or at a paragraph's start the one after. Character attributes applied there
/// wait for the next typed text, except kerning and its method, which go to the pair around the caret.
class ITextAttributeSuite : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x277};

  virtual bool CanApplyAttributes() const = 0;

  /// The distinct values in order of first appearance; none while nothing is selected. Gathered once for each class,
  /// and valid until the selection or the story changes.
  virtual std::span<const Attribute> GetAttrValues(ClassID id) const = 0;

  /// The distinct fonts in order of first appearance.
  virtual std::vector<FontReference> GetFonts() const = 0;

  /// The runs that the values come from.
  virtual std::span<const AttributeRun> GetRuns() const = 0;

  /// One undo step. False while nothing is selected.
  virtual bool ApplyAttributes(const AttributeBossList& attributes, Strand strand = Strand::kCharacter) = 0;
  virtual bool ClearAttribute(ClassID id, Strand strand = Strand::kCharacter) = 0;

  /// Whether none, all or some of the selection has exactly this value.
  FeatureState GetState(const Attribute& attribute) const {
    return GetState(attribute.GetClass(), [&](const Attribute& value) { return value == attribute; });
  }

  template <class Test>
  FeatureState GetState(ClassID id, Test test) const {
    const auto values = GetAttrValues(id);
    const auto matches = std::ranges::count_if(values, test);
    return matches == 0 ? FeatureState::kOff : matches == std::ssize(values) ? FeatureState::kOn : FeatureState::kMixed;
  }

  bool HasRuby() const { return GetState({attr::kRuby, true}) != FeatureState::kOff; }
};

/// A utility.
class ISelectionUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x16103};

  /// A `kSelectionBoss`, the same one all along.
  virtual Ref<IKvUnknown> GetActiveSelection() const = 0;
};

/// An interface of the active selection: `QuerySelection<ITextAttributeSuite>()`.
template <class T>
Ref<T> QuerySelection() {
  const Ref utils = UtilsBoss::QueryUtils<ISelectionUtils>();
  return utils ? Query<T>(utils->GetActiveSelection()) : nullptr;
}

inline Ref<ITextModel> QueryActiveStory() {
  const Ref selection = QuerySelection<ITextSelection>();
  return selection ? selection->QueryStory() : nullptr;
}
