/*
 * Couples a font's fixed description with the source of its bytes, so that `GetInfo` answers from
 * memory and the other queries open a `Face` on demand.
 */
#pragma once

#include <memory>

#include "folvane/fonts/font.h"
#include "folvane/zut/host.h"

class Face;

/// Every `IKvFont` is one of these: a face of a file, or of an engine dictionary.
class HostFont final : public IKvFont, public std::enable_shared_from_this<HostFont> {
 public:
  explicit HostFont(Info info, std::shared_ptr<SVObject> dictionary = nullptr)
      : info_(std::move(info)), dictionary_(std::move(dictionary)) {}

  zut::SharedBytes ReadBytes() const;

  const Info& GetInfo() const override { return info_; }
  bool IsAvailable() const override;
  std::vector<GlyphID> GetGlyphIDs(std::u32string_view text) const override;
  bool HasOpenTypeFeature(std::string_view tag) const override;
  KvString GetFeatureUIName(std::string_view tag) const override;
  UnderlineMetrics GetUnderlineMetrics() const override;
  std::vector<FontAxis> GetAxes() const override;
  DesignVector GetDesignVector() const override;

 private:
  // Hands `Face` a shared pointer to this font, so the object must already be owned by a
  // `std::shared_ptr`; otherwise `shared_from_this` throws.
  std::shared_ptr<Face> Open() const;

  Info info_;
  // Null for a font read from `info_.file`.
  std::shared_ptr<SVObject> dictionary_;
};
