#pragma once

#include <span>
#include <string>

#include "folvane/text/text_model.h"

/// The panel in the alternates popup. Its cells have the identifiers 1, 2 and so on; its last child opens the Glyphs
/// panel. The host shows as many cells as the data has, and sizes them.
inline constexpr WidgetID kAlternatesPanelWidgetID{0x22808};
inline constexpr KvReal kAlternateCellSize = 32;

/// What the selection is offered: the alternates of its one character, or one suggestion for all of it.
/// Made from the selection when it is first queried, and constant afterwards.
class ICharacterAlternatesData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6911};
  static constexpr GlyphID kNoGlyph = -1;

  enum class Suggestion { kNone, kFraction, kOrdinal, kLigature, kDiscretionaryLigature };

  virtual int GetCellCount() const = 0;

  /// Null when the selection's font is not installed.
  virtual FontPtr GetFace() const = 0;
  virtual RangeData GetRange() const = 0;
  virtual std::u32string GetText() const = 0;

  virtual bool HasCharacterAlternates() const = 0;

  /// The glyph that the character has now, and its place; -1 without alternates.
  virtual GlyphID GetCharacterGlyph() const = 0;
  virtual TextIndex GetCharacterIndex() const = 0;

  /// `kNoGlyph` outside the list.
  virtual GlyphID GetAlternateGlyph(int index) const = 0;

  virtual Suggestion GetSuggestion() const = 0;
  virtual std::span<const GlyphID> GetSuggestionGlyphs() const = 0;

  /// In the font as fitted to a cell.
  virtual KvReal GetSuggestionWidth() const = 0;

  /// `kNoGlyph` without an ordinal suggestion, and outside 0 to 1.
  virtual GlyphID GetOrdinalSuffixGlyph(int index) const = 0;

  bool ShowsAlternates() const { return GetSuggestion() == Suggestion::kNone; }
};

constexpr int AlternateIndexOf(WidgetID cell) { return static_cast<int>(ToNumber(cell)) - 1; }

/// A utility. Each change is one undo step.
class IGlyphApplyUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1D307};

  /// Gives the text what the cell shows.
  virtual void Apply(const ICharacterAlternatesData& data, WidgetID cell) const = 0;
  virtual void ApplyGlyph(TextIndex index, GlyphID glyph) const = 0;
};

/// On the session preferences.
class IAlternatesPrefs : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1D31F};

  virtual bool IsOn() const = 0;
  virtual void SetOn(bool on) = 0;
};
