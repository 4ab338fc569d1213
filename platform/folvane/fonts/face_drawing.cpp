/*
 * Paints placed glyphs by one of two routes. Draw works out the pixel size from the context's
 * matrix and the surface's scale; upright, undistorted text of 1 to 72 pixels goes through
 * BitmapOf, which keeps a mask for each glyph, size and phase, and the rest is filled as paths
 * from AppendOutline. Both routes load into the face's one glyph slot, so a glyph must be used
 * before the next is loaded. Hinting is no part of the cache key, so it has to be enabled before
 * the first drawing.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

#include "folvane/fonts/face.h"

// Cairo would put each glyph on a whole pixel, which spoils the spacing of small text. So small glyphs are rendered
// here at quarter-pixel steps and kept; large or distorted ones are filled as paths.

namespace {

constexpr int kPhases = 4;
constexpr KvReal kLargestBitmap = 72;
constexpr std::size_t kBitmapsKept = 4096;
constexpr int kSubpixels = 64;  // FreeType counts in 26.6.

cairo_t* Context(void* user) { return static_cast<cairo_t*>(user); }

constexpr FT_Outline_Funcs kPathBuilder{
    .move_to = [](const FT_Vector* to, void* user) { return cairo_move_to(Context(user), to->x, to->y), 0; },
    .line_to = [](const FT_Vector* to, void* user) { return cairo_line_to(Context(user), to->x, to->y), 0; },
    .conic_to =
        [](const FT_Vector* control, const FT_Vector* to, void* user) {
          double x = 0, y = 0;
          cairo_get_current_point(Context(user), &x, &y);
          // A quadratic curve equals a cubic one whose controls lie two thirds of the way from
          // each end to the single control: from 0 toward 30, that is 20.
          const auto toward = [](double end, double middle) { return (end + 2 * middle) / 3; };
          cairo_curve_to(Context(user), toward(x, control->x), toward(y, control->y), toward(to->x, control->x),
                         toward(to->y, control->y), to->x, to->y);
          return 0;
        },
    .cubic_to =
        [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
          cairo_curve_to(Context(user), a->x, a->y, b->x, b->y, to->x, to->y);
          return 0;
        },
};

}  // namespace

void Face::Draw(cairo_t* context, std::span<const PlacedGlyph> glyphs, KvReal size, const KvMatrix& shape) {
  // The surface's own scale, that of a screen of high density, lies beyond the context's matrix.
  double pixelsPerUnit = 1, unused = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(context), &pixelsPerUnit, &unused);
  cairo_matrix_t user;
  cairo_get_matrix(context, &user);
  // At one pixel to the unit, the most common scale, the matrices are left as they are.
  const bool scaled = pixelsPerUnit != 1;
  cairo_matrix_t device = user;
  if (scaled) {
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, pixelsPerUnit, pixelsPerUnit);
    cairo_matrix_multiply(&device, &user, &toPixels);
  }
  const KvReal pixels = size * device.xx;
  const bool plain = shape == KvMatrix() && IsNear(device.xx, device.yy) && device.xy == 0 && device.yx == 0;
  cairo_save(context);

  if (plain && pixels >= 1 && pixels <= kLargestBitmap) {
    cairo_identity_matrix(context);
    // Cairo still applies the surface's scale after an identity matrix. Undoing it makes one unit
    // one pixel, so the masks are not resampled.
    if (scaled) cairo_scale(context, 1 / pixelsPerUnit, 1 / pixelsPerUnit);
    for (auto [glyph, origin] : glyphs) {
      cairo_matrix_transform_point(&device, &origin.x, &origin.y);
      // At x = 10.9 the steps are 44, giving pixel 11 and phase 0; at -0.3 they are -1, giving
      // pixel -1 and phase 3. The floor keeps the phase within 0 to 3 for negative positions too.
      const KvReal steps = std::round(origin.x * kPhases);
      const KvReal x = std::floor(steps / kPhases);
      const Bitmap& bitmap = BitmapOf(glyph, pixels, static_cast<int>(steps - x * kPhases));
      if (bitmap.mask)
        cairo_mask_surface(context, bitmap.mask.get(), x + bitmap.offset.x, std::round(origin.y) + bitmap.offset.y);
    }
  } else {
    const KvReal scale = size / UnitsPerEm();
    // The origin is added after the shape, so the distortion leaves it in place. The negative
    // scale turns font y, which points up, into page y.
    const KvMatrix outline = KvMatrix::Scale(scale, -scale).Then(shape);
    for (const auto& [glyph, origin] : glyphs) {
      const cairo_matrix_t placed{outline.a,           outline.b, outline.c, outline.d, outline.e + origin.x,
                                  outline.f + origin.y};
      cairo_matrix_t total;
      cairo_matrix_multiply(&total, &placed, &user);
      // A matrix without an inverse would put the context into an error state for good.
      if (cairo_matrix_t inverse = total; cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) continue;
      cairo_set_matrix(context, &total);
      AppendOutline(context, glyph);
      cairo_fill(context);
    }
  }
  cairo_restore(context);
}

const Face::Bitmap& Face::BitmapOf(GlyphID glyph, KvReal size, int phase) {
  // At 12 pixels and phase 2 the low half is 768 * 4 + 2 = 3074.
  const std::uint64_t key =
      static_cast<std::uint64_t>(glyph) << 32 | (std::lround(size * kSubpixels) * kPhases + phase);
  if (const auto known = bitmaps_.find(key); known != bitmaps_.end()) return known->second;
  // Emptying the map ends the references handed out before, so a caller must finish with one
  // bitmap before asking for the next.
  if (bitmaps_.size() == kBitmapsKept) bitmaps_.clear();
  return bitmaps_[key] = Render(glyph, size, phase);
}

Face::Bitmap Face::Render(GlyphID glyph, KvReal size, int phase) const {
  FT_GlyphSlot slot = outlines_->glyph;
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted_ ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
  if (FT_Set_Char_Size(Outlines(), 0, std::lround(size * kSubpixels), 0, 0) != 0 ||
      FT_Load_Glyph(Outlines(), glyph, flags) != 0)
    return {};
  // A phase is 16 of FreeType's 64ths, so phase 3 moves the outline by 48. The shift must come
  // before rendering to affect the coverage.
  FT_Outline_Translate(&slot->outline, phase * kSubpixels / kPhases, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.width == 0 || slot->bitmap.rows == 0) return {};

  const FT_Bitmap& source = slot->bitmap;
  Bitmap bitmap{decltype(Bitmap::mask)(cairo_image_surface_create(CAIRO_FORMAT_A8, source.width, source.rows)),
                {static_cast<KvReal>(slot->bitmap_left), static_cast<KvReal>(-slot->bitmap_top)}};
  unsigned char* pixels = cairo_image_surface_get_data(bitmap.mask.get());
  if (!pixels) return {};
  const int stride = cairo_image_surface_get_stride(bitmap.mask.get());
  // Copied row by row because the strides can differ: Cairo pads its rows.
  for (unsigned row = 0; row < source.rows; ++row)
    std::memcpy(pixels + row * stride, source.buffer + row * source.pitch, source.width);
  cairo_surface_mark_dirty(bitmap.mask.get());
  return bitmap;
}

void Face::AppendOutline(cairo_t* context, GlyphID glyph) const {
  // Unscaled loading gives font units whatever size Render set last; Draw's matrix does the
  // scaling. A glyph that fails to load adds nothing to the path.
  if (FT_Load_Glyph(Outlines(), glyph, FT_LOAD_NO_SCALE) == 0)
    FT_Outline_Decompose(&outlines_->glyph->outline, &kPathBuilder, context);
}
