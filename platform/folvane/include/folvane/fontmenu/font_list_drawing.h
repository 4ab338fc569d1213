#pragma once

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_source.h"
#include "folvane/ui/painter.h"

/// Draws whatever depends on the fonts themselves. It stands on a row, on a popup or on a font menu, and finds rows in
/// the nearest font source, or else in that of the boss which the nearest `IOwnerLink` names.
///
/// A name is an installed font's or a cloud preview font's. A sample is set in exactly that font: where the font cannot
/// be read, or lacks a character, no other face stands in.
class IFontListDrawing : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xD05};

  enum class SampleMode {
    kUserText,     ///< The sample text of the preferences.
    kDefaultText,  ///< The default sample of the script.
    kNoText,       ///< The font can show neither.
  };

  virtual void DrawSeparator(qynui::Painter& painter, const KvRect& frame) const = 0;

  /// The kind of the row's font, at the left edge of `frame`.
  virtual void DrawLeadingMark(qynui::Painter& painter, const KvRect& frame, FontRowID row) const = 0;

  /// The same in the middle of `frame`. Nothing for a row without an installed font.
  virtual void DrawTypeIcon(qynui::Painter& painter, const KvRect& frame, FontRowID row) const = 0;

  /// From `origin` on the baseline to the end of `frame`. `size` grows with the preview size of the preferences.
  virtual void DrawFamilySample(qynui::Painter& painter, const KvString& name, KvReal size, const KvRect& frame,
                                KvPoint origin) const = 0;
  virtual void DrawStyleSample(qynui::Painter& painter, const KvString& name, KvReal size, KvPoint origin,
                               const DesignVector& axes = {}) const = 0;

  /// From the left of `frame`, centred vertically and shortened to fit.
  virtual void DrawSample(qynui::Painter& painter, const KvString& name, KvReal size, const KvRect& frame,
                          FontScript script, SampleMode mode) const = 0;

  /// For a font that can show no sample text: its first glyphs.
  virtual void DrawFallback(qynui::Painter& painter, const KvString& name, KvReal size, const KvRect& frame) const = 0;

  /// The width of the font's default sample at a preview size; 0 when it cannot be drawn.
  virtual KvReal MeasureSample(const KvString& name, PreviewSize size, const DesignVector& axes = {}) const = 0;

  /// The room that a list keeps for samples of that size.
  virtual KvReal GetSampleColumnWidth(PreviewSize size) const = 0;
};
inline constexpr ImplementationID kFontListDrawingImpl = NamedID("FontListDrawing");

/// On the session. The host's own font lists keep at least this much room for a sample, so that a sample text of the
/// user's own shows whole.
class IFontPreviewTextWidth : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xE118};

  /// What the preferences' sample text takes in the interface font at their preview size; 0 for the default sample.
  virtual std::uint16_t GetWidth() const = 0;
};

/// The room of a sample in the host's own font lists, at the preferences' preview size.
KvReal HostSampleColumnWidth(const IFontListDrawing& drawing);
