#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "folvane/fonts/font.h"
#include "folvane/object/unknown.h"

/// The position of a row in a font list. One number serves the row texts, the font source and the font trees.
using FontRowID = std::uint32_t;

/// Broadcast on a font source's boss under `IFontSource::kIID` when its rows were replaced, wholly or in part.
inline constexpr ClassID kFontRowsChangedMsg = NamedID("FontRowsChanged");

/// The rows of one font menu, in this order: the recently used families, a separator after them, the installed
/// families (each followed by its styles, if it has several and the menu lists styles), the cloud rows.
///
/// The rows are filled when first asked for and then stay as they are until `Refresh`. Nothing here opens a font
/// file. A row that does not exist gives empty answers.
///
/// The popup's source (`kFontMenuSourceImpl`) also follows the font manager: when fonts change it fills its rows
/// again, or, while its popup is open, lists the new fonts under new numbers and takes those that are gone out of the
/// list, and no row changes its number.
class IFontSource : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xE10F};

  struct Contents {
    bool recentFonts = true;
    std::function<bool(const IFontFamily&)> accepts;  ///< Every family when empty.
  };

  struct CloudRow {
    KvString text;      ///< "Family" or "Family:Style".
    KvString fontName;  ///< For a family, the name of its display font.
    KvString familyName;
    bool isStyle = false;  ///< A style hangs under the family added last.

    bool operator==(const CloudRow&) const = default;
  };

  /// Counts from the next `Refresh`.
  virtual void SetContents(Contents contents) = 0;

  /// Fills the rows again if the installed or the recent fonts have changed, and answers whether it did. Rows move
  /// then, so call it before a list opens and never while it is open.
  virtual bool Refresh() = 0;

  /// Replaces the cloud rows by those that `IVellocUtils::GetQuickApplyNodes` adds now. No other row moves.
  virtual void RefreshCloudRows() = 0;

  /// For `IVellocUtils::GetQuickApplyNodes`: appends the row to the list and to the complete tree.
  virtual FontRowID AddCloudRow(CloudRow row) = 0;

  virtual FontRowID GetRowCount() const = 0;
  bool IsValidRow(FontRowID row) const { return row < GetRowCount(); }

  /// Where the list proper begins, below the recent families and their separator.
  virtual FontRowID GetFirstListRowId() const = 0;

  virtual bool IsSeparatorRow(FontRowID row) const = 0;

  /// "Family", "Family :Style" or "-"; see `IFontNameUtils`. In the names that the interface shows.
  virtual KvString GetRowText(FontRowID row) const = 0;

  /// The first row of the list proper with exactly that text, in the first or the native form of the names.
  virtual std::optional<FontRowID> FindRow(const KvString& text) const = 0;

  /// "Family" or "Family Style" in the names' first form: a name that `IFontMgr::QueryFont` resolves, or the
  /// cloud's name of the font.
  virtual KvString GetRowFontName(FontRowID row) const = 0;
  virtual KvString GetRowFamilyName(FontRowID row) const = 0;

  // Null for separators and cloud rows. The font of a family row is the family's default face.
  virtual const FontPtr& GetRowFont(FontRowID row) const = 0;
  virtual const FamilyPtr& GetRowFamily(FontRowID row) const = 0;
};

/// Lists families, styles and cloud rows. It also fills its boss's complete tree and find list, and has its filters
/// applied when its rows change, but not for fonts that change while the popup is open.
inline constexpr ImplementationID kFontMenuSourceImpl = NamedID("FontMenuSource");

/// Lists families only.
inline constexpr ImplementationID kFontFamilySourceImpl = NamedID("FontFamilySource");

/// An `IStringListControlData` that shows the row texts of its boss's font source, and cannot be edited.
inline constexpr ImplementationID kFontRowTextsImpl = NamedID("FontRowTexts");

/// Takes row texts apart. A utility.
class IFontNameUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1610A};

  /// The family and, for a style row, the style, without the white space around them. Nothing for an empty text.
  virtual std::vector<KvString> Split(const KvString& rowText) const = 0;

  /// The parts with a blank between them.
  virtual KvString ToFontName(const KvString& rowText) const = 0;
};
