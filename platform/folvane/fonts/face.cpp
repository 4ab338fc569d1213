/*
 * Opens font bytes twice over, as FreeType outlines for metrics and drawing and as a HarfBuzz font
 * for shaping, and keeps the faces used last in a list. Open searches that list and otherwise goes
 * through FromBytes, which rejects unusable outlines, applies the axes and then builds the shaper
 * for the same index and axes. Both halves read the same bytes in place, so the bytes must outlive
 * them. The list and the FreeType library are shared without a lock.
 */
#include "folvane/fonts/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ft.h>
#include <hb-ot.h>

#include <algorithm>
#include <array>
#include <list>

#include "folvane/fonts/host_font.h"
#include "os/file_system.h"

namespace {

constexpr std::size_t kFacesKeptOpen = 96;
// The low 16 bits of an index choose the face in the file, the bits above them the named instance,
// counted from 1. So 0x20001 is face 1, instance 2.
constexpr int kInstanceShift = 16;

FT_Library Library() {
  static const FT_Library library = [] {
    FT_Library created = nullptr;
    FT_Init_FreeType(&created);
    return created;
  }();
  return library;
}

// An entry holds its font, so the address that Open compares cannot pass to another font. Dropping
// an entry releases the list's share alone; a face that a caller still holds stays usable.
struct OpenFace {
  FontPtr font;
  DesignVector axes;
  std::shared_ptr<Face> face;
};

/// Most recently used first.
std::list<OpenFace> openFaces;

}  // namespace

std::shared_ptr<Face> Face::Open(const FontPtr& font, const DesignVector& axes) {
  if (!font) return nullptr;
  const auto found =
      std::ranges::find_if(openFaces, [&](const auto& open) { return open.font == font && open.axes == axes; });
  if (found != openFaces.end()) {
    openFaces.splice(openFaces.begin(), openFaces, found);
    return found->face;
  }

  auto face = FromBytes(static_cast<const HostFont&>(*font).ReadBytes(), font->GetInfo().index, axes);
  if (!face) return nullptr;
  if (openFaces.size() == kFacesKeptOpen) openFaces.pop_back();
  openFaces.push_front({font, axes, face});
  return face;
}

void Face::CloseAll() { openFaces.clear(); }

zut::SharedBytes Face::MapFile(const std::string& path) {
  const auto file = std::make_shared<os::MappedFile>(path);
  return {file, file->Bytes()};
}

std::shared_ptr<Face> Face::FromBytes(zut::SharedBytes data, int index, const DesignVector& axes) {
  FT_Face outlines = nullptr;
  const auto* bytes = reinterpret_cast<const FT_Byte*>(data.bytes.data());
  if (data.bytes.empty() || FT_New_Memory_Face(Library(), bytes, data.bytes.size(), index, &outlines) != 0)
    return nullptr;

  auto face = std::make_shared<Face>(std::move(data), outlines);
  // The outlines already belong to the face, so this return closes them too. The em is a divisor
  // in the metrics and must not be zero.
  if (!FT_IS_SCALABLE(outlines) || outlines->units_per_EM == 0) return nullptr;
  if (!axes.empty()) {
    std::vector<FT_Fixed> coordinates(axes.begin(), axes.end());
    FT_Set_Var_Design_Coordinates(outlines, coordinates.size(), coordinates.data());
  }
  face->CreateShaper(index, axes);
  return face;
}

Face::Face(zut::SharedBytes data, FT_FaceRec_* outlines) : data_(std::move(data)), outlines_(outlines, CloseOutlines) {}

void Face::CloseOutlines(FT_FaceRec_* outlines) { FT_Done_Face(outlines); }

void Face::CreateShaper(int index, const DesignVector& axes) {
  if (!FT_IS_SFNT(outlines_)) {
    // Type 1 is measured through FreeType, on a second face whose size drawing never changes.
    FT_Face measured = nullptr;
    FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(data_.bytes.data()), data_.bytes.size(), index,
                       &measured);
    // Sizes are in 64ths of a pixel, and so are the advances that come back. With an em of 1000
    // the size is 1000/64 pixels, and half an em reads as 500: font units, as on the table route.
    if (measured && FT_Set_Char_Size(measured, 0, measured->units_per_EM, 0, 0) == 0)
      shaper_.reset(hb_ft_font_create_referenced(measured));
    FT_Done_Face(measured);
    if (shaper_) return;
  }

  // The blob borrows the bytes from data_, which is declared before shaper_ and so destroyed after
  // it.
  const Owned<hb_blob_t, hb_blob_destroy> blob(
      hb_blob_create(data_.bytes.data(), data_.bytes.size(), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  const int instance = index >> kInstanceShift;
  const Owned<hb_face_t, hb_face_destroy> tables(hb_face_create(blob.get(), index - (instance << kInstanceShift)));
  shaper_.reset(hb_font_create(tables.get()));
  // Explicit axes win over a named instance. HarfBuzz counts instances from 0, hence the step down
  // by one below.
  if (!axes.empty()) {
    std::vector<float> coordinates;
    for (const Fixed value : axes) coordinates.push_back(value / kFixedOne);
    hb_font_set_var_coords_design(shaper_.get(), coordinates.data(), coordinates.size());
  } else if (instance > 0) {
    hb_font_set_var_named_instance(shaper_.get(), instance - 1);
  }
}

KvReal Face::UnitsPerEm() const { return outlines_->units_per_EM; }

KvReal Face::Ascent() const { return outlines_->ascender / UnitsPerEm(); }

// FreeType's descender is negative below the baseline and the answer is a depth: -200 in an em of
// 1000 gives 0.2.
KvReal Face::Descent() const { return -outlines_->descender / UnitsPerEm(); }

UnderlineMetrics Face::Underline() const {
  constexpr UnderlineMetrics kUsual{.position = 0.1, .thickness = 0.05};
  if (outlines_->underline_thickness <= 0) return kUsual;
  return {-outlines_->underline_position / UnitsPerEm(), outlines_->underline_thickness / UnitsPerEm()};
}

GlyphID Face::GlyphOf(char32_t character) const {
  hb_codepoint_t glyph = kMissingGlyph;
  hb_font_get_nominal_glyph(Shaper(), character, &glyph);
  return glyph;
}

bool Face::HasFeature(hb_tag_t tag) const {
  hb_face_t* tables = hb_font_get_face(Shaper());
  return std::ranges::any_of(std::array{HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}, [&](hb_tag_t table) {
    unsigned count = hb_ot_layout_table_get_feature_tags(tables, table, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    hb_ot_layout_table_get_feature_tags(tables, table, 0, &count, tags.data());
    return std::ranges::count(tags, tag) > 0;
  });
}

KvReal Face::Shape(std::u32string_view text, KvReal size, std::vector<PlacedGlyph>& glyphs) const {
  const Owned<hb_buffer_t, hb_buffer_destroy> buffer(hb_buffer_create());
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()), text.size(), 0, text.size());
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(Shaper(), buffer.get(), nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
  const KvReal scale = size / UnitsPerEm();
  KvReal x = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Offsets move one glyph and leave the pen alone. Font y points up and page y down, hence the
    // sign. At size 12 and an em of 1000, an advance of 500 moves the pen by 6.
    glyphs.push_back({static_cast<GlyphID>(infos[i].codepoint),
                      {x + positions[i].x_offset * scale, -positions[i].y_offset * scale}});
    x += positions[i].x_advance * scale;
  }
  return x;
}
