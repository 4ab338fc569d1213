#pragma once

#include <cstdint>
#include <memory>

#include "velloc/font_family.h"

namespace vl {

/// Families in a fixed order. Any thread.
class IVLFontSet {
 public:
  virtual ~IVLFontSet() = default;

  virtual std::uint64_t GetNumFontFamilies() const = 0;
  /// Empty past the end.
  virtual VLFontFamily GetNthFontFamily(std::uint64_t position) const = 0;

  /// Copies of the families that have a font which meets the criteria, each with only those fonts.
  virtual VLFontSet Filter(const VLFontFilterCriteria& criteria) const = 0;
  /// Up to five families that the service features and the user has not synced, whatever this set holds.
  virtual VLFontSet FeaturedFonts() const = 0;
};

/// A value that shares one set. An empty handle answers as a set without families.
class VLFontSet final : public IVLFontSet {
 public:
  VLFontSet() = default;
  explicit VLFontSet(std::shared_ptr<IVLFontSet> set) : mSet(std::move(set)) {}

  bool IsEmpty() const { return !mSet; }
  /// Whether both handles share the same set.
  bool operator==(const VLFontSet& other) const { return mSet == other.mSet; }

  std::uint64_t GetNumFontFamilies() const override;
  VLFontFamily GetNthFontFamily(std::uint64_t position) const override;
  VLFontSet Filter(const VLFontFilterCriteria& criteria) const override;
  VLFontSet FeaturedFonts() const override;

 private:
  std::shared_ptr<IVLFontSet> mSet;
};

}  // namespace vl
