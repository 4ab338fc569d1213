/*
 * Answers questions about a font from two sources. Names, styles and family matching rest on the
 * stored `Info` alone, while glyphs, features, underline and axes go through `Open()`, whose null
 * result becomes an empty, false or default answer. Display names take the first or the native
 * form according to the interface's script. `IFontFamily` needs at least one face; it sorts its
 * faces once and picks its default and its named face from that order.
 */
#include "folvane/fonts/host_font.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <tuple>
#include <vector>

#include "folvane/fonts/face.h"
#include "folvane/fonts/font_names.h"
#include "folvane/object/locale.h"

namespace {

std::vector<hb_ot_var_axis_info_t> AxesOf(hb_face_t* tables) {
  unsigned count = hb_ot_var_get_axis_count(tables);
  std::vector<hb_ot_var_axis_info_t> axes(count);
  // `count` goes in as the room in `axes`, so it must match the vector's size.
  hb_ot_var_get_axis_infos(tables, 0, &count, axes.data());
  return axes;
}

Fixed ToFixed(float value) { return static_cast<Fixed>(std::llround(value * kFixedOne)); }

// Tries the script's languages in their order of preference, so "zh-cn" beats "zh" wherever each
// stands in `names`. The result refers to an entry of `names` or to `first` itself, and
// `HasNativeFamilyName` depends on that identity.
const KvString& NativeOf(const std::vector<LocalizedName>& names, FontScript script, const KvString& first) {
  if (names.empty()) return first;
  for (const std::string_view language : LanguagesOf(script)) {
    const auto found = std::ranges::find(names, language, &LocalizedName::language);
    if (found != names.end()) return found->text;
  }
  return first;
}

bool IsLatinInterface() { return WLocaleSetting::GetLocale().GetUIScript() == 0; }

// Compares addresses, not text: a native entry spelled like the first name still counts as native.
bool HasNativeFamilyName(const FontPtr& face) { return &face->GetNativeFamilyName() != &face->GetFamilyName(); }

/// `faces` is not empty.
const FontPtr& NearestOf(std::span<const FontPtr> faces, const IKvFont::Info& wanted) {
  // Among equals the longest shared start of the name wins, which keeps an optical size: "12 Italic" for "12 Regular".
  return *std::ranges::min_element(faces, {}, [&](const FontPtr& face) {
    const IKvFont::Info& info = face->GetInfo();
    const std::string& style = info.style.Utf8();
    const auto shared = std::ranges::mismatch(style, wanted.style.Utf8()).in1 - style.begin();
    // Compared from left to right, so a slant mismatch outweighs any difference in width, and
    // width any in weight. The shared length, in UTF-8 bytes, is negated because the smallest key
    // wins: for "12 Regular", "12 Italic" gives -3 and "8 Italic" gives 0.
    return std::tuple(info.italic != wanted.italic, std::abs(info.width - wanted.width),
                      std::abs(info.weight - wanted.weight), -shared);
  });
}

}  // namespace

const KvString& IKvFont::GetNativeFamilyName() const {
  const Info& info = GetInfo();
  return NativeOf(info.familyNames, info.script, info.family);
}

const KvString& IKvFont::GetNativeStyleName() const {
  const Info& info = GetInfo();
  return NativeOf(info.styleNames, info.script, info.style);
}

const KvString& IKvFont::GetDisplayFamilyName() const {
  return IsLatinInterface() ? GetFamilyName() : GetNativeFamilyName();
}

const KvString& IKvFont::GetDisplayStyleName() const {
  return IsLatinInterface() ? GetStyleName() : GetNativeStyleName();
}

zut::SharedBytes HostFont::ReadBytes() const {
  return dictionary_ ? zut::FontBytesOf(dictionary_.get()) : Face::MapFile(info_.file);
}

std::shared_ptr<Face> HostFont::Open() const { return Face::Open(shared_from_this()); }

bool HostFont::IsAvailable() const { return Open() != nullptr; }

// Maps each character by itself, without shaping: one glyph per character, or none at all when the
// font cannot be opened.
std::vector<GlyphID> HostFont::GetGlyphIDs(std::u32string_view text) const {
  std::vector<GlyphID> glyphs;
  if (const auto face = Open()) {
    for (const char32_t character : text) glyphs.push_back(face->GlyphOf(character));
  }
  return glyphs;
}

bool HostFont::HasOpenTypeFeature(std::string_view tag) const {
  const auto face = Open();
  return face && face->HasFeature(TagOf(tag));
}

KvString HostFont::GetFeatureUIName(std::string_view tag) const {
  const auto face = Open();
  if (!face) return {};
  hb_face_t* tables = hb_font_get_face(face->Shaper());
  unsigned count = hb_ot_layout_table_get_feature_tags(tables, HB_OT_TAG_GSUB, 0, nullptr, nullptr);
  std::vector<hb_tag_t> tags(count);
  hb_ot_layout_table_get_feature_tags(tables, HB_OT_TAG_GSUB, 0, &count, tags.data());

  // A tag can stand in several feature records, for different scripts or languages, so a match
  // without names does not end the search.
  for (unsigned i = 0; i < count; ++i) {
    hb_ot_name_id_t label = HB_OT_NAME_ID_INVALID;
    if (tags[i] == TagOf(tag) &&
        hb_ot_layout_feature_get_name_ids(tables, HB_OT_TAG_GSUB, i, &label, nullptr, nullptr, nullptr, nullptr)) {
      return EnglishName(tables, label);
    }
  }
  return {};
}

UnderlineMetrics HostFont::GetUnderlineMetrics() const {
  const auto face = Open();
  return face ? face->Underline() : UnderlineMetrics();
}

std::vector<FontAxis> HostFont::GetAxes() const {
  // Tests the flag first, so that a font without axes is never opened for this.
  const auto face = info_.variable ? Open() : nullptr;
  if (!face) return {};
  hb_face_t* tables = hb_font_get_face(face->Shaper());
  std::vector<FontAxis> axes;
  for (const auto& axis : AxesOf(tables)) {
    axes.push_back({EnglishName(tables, axis.name_id), ToFixed(axis.min_value), ToFixed(axis.max_value),
                    (axis.flags & HB_OT_VAR_AXIS_FLAG_HIDDEN) != 0});
  }
  return axes;
}

DesignVector HostFont::GetDesignVector() const {
  const auto face = info_.variable ? Open() : nullptr;
  if (!face) return {};
  unsigned count = 0;
  const float* chosen = hb_font_get_var_coords_design(face->Shaper(), &count);
  DesignVector vector;
  for (const auto& axis : AxesOf(hb_font_get_face(face->Shaper()))) {
    // Axes beyond the coordinates set on the font take their defaults: with `count` 2, the axis of
    // index 2 does. The values follow the order of `GetAxes`.
    vector.push_back(ToFixed(axis.axis_index < count ? chosen[axis.axis_index] : axis.default_value));
  }
  return vector;
}

IFontFamily::IFontFamily(std::vector<FontPtr> faces) : faces_(std::move(faces)) {
  std::ranges::sort(faces_, {}, [](const FontPtr& face) {
    const IKvFont::Info& info = face->GetInfo();
    return std::tie(info.width, info.weight, info.italic, info.style);
  });
  // Comes after the sort, because among equally near faces the first one wins.
  default_ = QueryNearestFace({});
  named_ = default_;
  if (HasNativeFamilyName(default_)) return;
  std::vector<FontPtr> native;
  std::ranges::copy_if(faces_, std::back_inserter(native), HasNativeFamilyName);
  // Reached only when the default face has no native family name; if no other face has one,
  // `named_` stays the default.
  if (!native.empty()) named_ = NearestOf(native, {});
}

FontPtr IFontFamily::QueryFace(const KvString& style) const {
  auto found = std::ranges::find(faces_, style, &IKvFont::GetStyleName);
  // A second pass, so a first-form name on any face wins over a native name on an earlier one.
  if (found == faces_.end()) found = std::ranges::find(faces_, style, &IKvFont::GetNativeStyleName);
  return found == faces_.end() ? nullptr : *found;
}

FontPtr IFontFamily::QueryNearestFace(const IKvFont::Info& wanted) const { return NearestOf(faces_, wanted); }
