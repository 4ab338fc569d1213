#pragma once

#include <cstdint>

#include "folvane/fontmenu/font_source.h"

class FontHierarchy;

/// The two trees of a font menu's boss: `Query<IFontMenuTreeData>(menu, kShownFontTreeIID)`.
inline constexpr KvIID kCompleteFontTreeIID{0x6909};
inline constexpr KvIID kShownFontTreeIID{0x690C};

/// Families under an invisible root, and styles under their family. The font source fills the complete tree; the
/// filter manager stores what passes the filters in the shown tree. A missing node answers 0.
class IFontMenuTreeData : public IKvUnknown {
 public:
  static constexpr KvIID kIID = kCompleteFontTreeIID;

  // These also give an installed font of the list proper its entry in the boss's find list.
  virtual void AddFamily(FontRowID node, const KvString& displayName) = 0;
  virtual void AddChild(FontRowID parent, FontRowID node, const KvString& displayName) = 0;

  /// Empties the boss's find list too, whichever tree this is.
  virtual void Clear() = 0;

  /// Both ends are included.
  virtual void RemoveRange(FontRowID first, FontRowID last) = 0;

  virtual std::int32_t GetRootChildCount() const = 0;
  virtual FontRowID GetNthRootChild(std::int32_t index) const = 0;
  virtual std::int32_t GetChildCount(FontRowID parent) const = 0;
  virtual FontRowID GetNthChild(FontRowID parent, std::int32_t index) const = 0;
  virtual FontRowID GetParent(FontRowID node) const = 0;

  /// -1 when `child` is not among the children of `parent`.
  virtual std::int32_t GetChildIndex(FontRowID parent, FontRowID child) const = 0;

  virtual const FontHierarchy& GetHierarchy() const = 0;
  virtual void SetHierarchy(FontHierarchy hierarchy) = 0;
};
