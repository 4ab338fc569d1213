#pragma once

#include <cairo.h>
#include <hb.h>

#include <memory>
#include <span>
#include <unordered_map>

#include "folvane/fonts/font.h"
#include "folvane/zut/host.h"

struct FT_FaceRec_;

/// Owns an object of a C library.
template <class T, auto destroy>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(destroy), destroy>>;

/// A glyph and its origin on the baseline.
struct PlacedGlyph {
  GlyphID id;
  KvPoint origin;
};

/// An open font at one design vector: what shaping and drawing need. User-interface thread only.
class Face {
 public:
  /// Null when the font cannot be read. The most recently used faces stay open, and only those.
  static std::shared_ptr<Face> Open(const FontPtr& font, const DesignVector& axes = {});
  static void CloseAll();

  /// Outside the cache. Null when the bytes are no scalable font.
  static std::shared_ptr<Face> FromBytes(zut::SharedBytes data, int index, const DesignVector& axes = {});
  static zut::SharedBytes MapFile(const std::string& path);

  Face(zut::SharedBytes data, FT_FaceRec_* outlines);

  FT_FaceRec_* Outlines() const { return outlines_.get(); }

  /// Scaled to font units.
  hb_font_t* Shaper() const { return shaper_.get(); }

  KvReal UnitsPerEm() const;

  // For a size of 1.
  KvReal Ascent() const;
  KvReal Descent() const;
  UnderlineMetrics Underline() const;

  GlyphID GlyphOf(char32_t character) const;
  bool HasFeature(hb_tag_t tag) const;

  /// Shapes one line with the default features, from the origin. Answers its width.
  KvReal Shape(std::u32string_view text, KvReal size, std::vector<PlacedGlyph>& glyphs) const;

  /// Paints with the context's source. `shape` distorts each glyph about its origin.
  void Draw(cairo_t* context, std::span<const PlacedGlyph> glyphs, KvReal size, const KvMatrix& shape = {});

  /// Snaps horizontal stems to pixels, for small interface text.
  void EnableHinting() { hinted_ = true; }

 private:
  struct Bitmap {
    Owned<cairo_surface_t, cairo_surface_destroy> mask;  ///< Null for a blank glyph.
    KvPoint offset;
  };

  static void CloseOutlines(FT_FaceRec_* outlines);
  void CreateShaper(int index, const DesignVector& axes);
  const Bitmap& BitmapOf(GlyphID glyph, KvReal size, int phase);
  Bitmap Render(GlyphID glyph, KvReal size, int phase) const;
  void AppendOutline(cairo_t* context, GlyphID glyph) const;

  zut::SharedBytes data_;
  std::unique_ptr<FT_FaceRec_, void (*)(FT_FaceRec_*)> outlines_;
  Owned<hb_font_t, hb_font_destroy> shaper_;
  std::unordered_map<std::uint64_t, Bitmap> bitmaps_;
  bool hinted_ = false;
};

inline hb_tag_t TagOf(std::string_view tag) { return hb_tag_from_string(tag.data(), tag.size()); }
