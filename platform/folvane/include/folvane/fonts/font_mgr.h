#pragma once

#include <span>

#include "folvane/fonts/font.h"
#include "folvane/object/unknown.h"

struct SVObject;

/// Broadcast on the session under `IFontMgr::kIID` when fonts were installed or removed.
inline constexpr ClassID kFontsChangedMsg{0x3ECA};

/// The installed fonts. On the session. Every lookup is one hash probe and opens no file. An unknown name answers
/// null, never a substitute.
class IFontMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E01};

  /// By name, without regard to case. Valid until the next `kFontsChangedMsg`.
  virtual std::span<const FamilyPtr> GetFamilies() const = 0;

  /// By the family's first or native name.
  virtual FamilyPtr QueryFamily(const KvString& name) const = 0;

  /// By family name (giving its default face), by "Family Style" or by PostScript name, tried in this order. The
  /// family and style may be given in their native form.
  virtual FontPtr QueryFont(const KvString& name) const = 0;

  /// Text names its family by UID. Any name has one, so text keeps the name of a font that is not installed.
  virtual UID GetFamilyUID(const KvString& name) = 0;
  virtual KvString GetFamilyName(UID family) const = 0;

  /// A font that can be drawn but is not installed, over a dictionary of the font engine. Null when it is unusable.
  virtual FontPtr CreatePreviewFont(SVObject* dictionary) const = 0;

  FamilyPtr QueryFamily(UID family) const { return QueryFamily(GetFamilyName(family)); }

  FontPtr QueryFace(UID family, const KvString& style) const {
    const FamilyPtr found = QueryFamily(family);
    return found ? found->QueryFace(style) : nullptr;
  }
};
