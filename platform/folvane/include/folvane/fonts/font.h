#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folvane/fonts/script.h"
#include "folvane/object/geometry.h"
#include "folvane/object/ids.h"
#include "folvane/object/string.h"

// Fonts and families are immutable and shared: one that is held stays valid when the installed fonts change.

using GlyphID = std::int32_t;
inline constexpr GlyphID kMissingGlyph = 0;

/// A 16.16 fixed-point number.
using Fixed = std::int32_t;
inline constexpr double kFixedOne = 65536;

/// One coordinate for each axis of a variable font.
using DesignVector = std::vector<Fixed>;

struct FontAxis {
  KvString name;
  Fixed minimum = 0;
  Fixed maximum = 0;
  bool hidden = false;
};

/// For a size of 1.
struct UnderlineMetrics {
  KvReal position = 0;  ///< Of the line's middle, downwards from the baseline.
  KvReal thickness = 0;
};

/// A name of a font in one language, as the font gives it: {"ja", "IPA明朝"}.
struct LocalizedName {
  std::string language;  ///< As Fontconfig writes it: "ja", "zh-tw".
  KvString text;

  bool operator==(const LocalizedName&) const = default;
};

/// One face.
class IKvFont {
 public:
  enum class Type : std::uint32_t { kType1 = 0, kTrueType = 1, kOpenTypeCFF = 3 };
  enum class Status { kInstalled = 1, kPreview };

  /// What listing the font told: reading it opens no file.
  struct Info {
    KvString family;
    KvString style;
    KvString postScriptName;
    Type type = Type::kTrueType;
    Status status = Status::kInstalled;
    FontScript script = FontScript::kRoman;
    int weight = 400;  ///< 100 to 900, as in OpenType.
    int width = 100;   ///< In percent.
    bool italic = false;
    bool variable = false;
    bool openType = false;  ///< CFF, or TrueType with OpenType layout or variations.
    bool synced = false;    ///< The file lies in a folder of the sync service.
    std::string file;       ///< Empty for a preview font.
    int index = 0;          ///< The face within the file, and in the high half its named instance.
    /// The names that the font gives in the languages of its script, each language once; none repeats the first.
    std::vector<LocalizedName> familyNames;
    std::vector<LocalizedName> styleNames;
  };

  virtual ~IKvFont() = default;
  virtual const Info& GetInfo() const = 0;

  const KvString& GetName() const { return GetInfo().postScriptName; }
  const KvString& GetFamilyName() const { return GetInfo().family; }
  const KvString& GetStyleName() const { return GetInfo().style; }
  KvString GetFullName() const { return GetFamilyName().Utf8() + " " + GetStyleName().Utf8(); }

  // The second form of the names: in the language of the font's own script, where the font names itself in it
  // ("IPA明朝" beside "IPAMincho"), and otherwise the first form.
  const KvString& GetNativeFamilyName() const;
  const KvString& GetNativeStyleName() const;
  KvString GetNativeFullName() const { return GetNativeFamilyName().Utf8() + " " + GetNativeStyleName().Utf8(); }
  bool HasNativeNames() const {
    return &GetNativeFamilyName() != &GetFamilyName() || &GetNativeStyleName() != &GetStyleName();
  }

  // The form that the user interface shows: the second under an interface whose script is not Latin.
  const KvString& GetDisplayFamilyName() const;
  const KvString& GetDisplayStyleName() const;
  KvString GetDisplayFullName() const { return GetDisplayFamilyName().Utf8() + " " + GetDisplayStyleName().Utf8(); }

  // The rest opens the face, on the user-interface thread. A file that is gone or damaged gives empty answers.

  virtual bool IsAvailable() const = 0;

  /// One for each character, without shaping; `kMissingGlyph` where the font lacks it.
  virtual std::vector<GlyphID> GetGlyphIDs(std::u32string_view text) const = 0;

  virtual bool HasOpenTypeFeature(std::string_view tag) const = 0;

  /// The font's own name for a stylistic set or character variant; empty when it has none.
  virtual KvString GetFeatureUIName(std::string_view tag) const = 0;

  virtual UnderlineMetrics GetUnderlineMetrics() const = 0;
  virtual std::vector<FontAxis> GetAxes() const = 0;

  /// Where this named instance lies on the axes.
  virtual DesignVector GetDesignVector() const = 0;
};
using FontPtr = std::shared_ptr<const IKvFont>;

/// A font as it is drawn.
struct FontInstance {
  FontPtr font;
  KvReal size = 12;
  DesignVector axes;  ///< Empty for the font's own.
};

class IFontFamily {
 public:
  /// `faces` is not empty.
  explicit IFontFamily(std::vector<FontPtr> faces);

  const KvString& GetName() const { return default_->GetFamilyName(); }
  /// The name in the script of the faces, from the face nearest to regular that gives one, whichever face is the
  /// default; the first name where none does.
  const KvString& GetNativeName() const { return named_->GetNativeFamilyName(); }
  const KvString& GetDisplayName() const { return named_->GetDisplayFamilyName(); }

  /// A face's full names as the menus give them, with the family's names: "IPA明朝 Book" for a face of IPA Mincho's
  /// that names itself in English alone.
  KvString GetNativeFullName(const IKvFont& face) const {
    return GetNativeName().Utf8() + " " + face.GetNativeStyleName().Utf8();
  }
  KvString GetDisplayFullName(const IKvFont& face) const {
    return GetDisplayName().Utf8() + " " + face.GetDisplayStyleName().Utf8();
  }

  /// Narrow before wide, light before bold, upright before italic.
  std::span<const FontPtr> GetFaces() const { return faces_; }

  /// The one nearest to regular.
  const FontPtr& GetDefaultFace() const { return default_; }

  /// Null when the family has no style of that name, in either form.
  FontPtr QueryFace(const KvString& style) const;

  /// The face that looks most like `wanted`: for keeping the look when the family changes, and for bold and italic.
  FontPtr QueryNearestFace(const IKvFont::Info& wanted) const;

 private:
  std::vector<FontPtr> faces_;
  FontPtr default_;
  FontPtr named_;  ///< The face nearest to regular among those that name the family in its own script, if any.
};
using FamilyPtr = std::shared_ptr<const IFontFamily>;
