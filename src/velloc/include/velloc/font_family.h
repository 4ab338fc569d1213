#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "velloc/font.h"

namespace vl {

/// A cloud family. Any thread.
class IVLFontFamily {
 public:
  virtual ~IVLFontFamily() = default;

  /// Whether its display font is ready.
  virtual bool IsReady() const = 0;
  virtual std::string GetFamilyName() const = 0;
  /// The service's key. Several families can share one.
  virtual std::string GetFamilySlug() const = 0;
  virtual VLLanguage GetDefaultLanguage() const = 0;

  virtual std::uint64_t GetNumFonts() const = 0;
  /// Empty past the end.
  virtual VLFont GetNthFont(std::uint64_t position) const = 0;
  /// The font that stands for the family in a menu.
  virtual VLFont GetDisplayFont() const = 0;
  /// Makes every font ready; the registered font callbacks hear of each.
  virtual VLError DownloadStyles() = 0;

  virtual bool IsFavorite() const = 0;
  /// The flag changes at once. With `notify` the service is told; when it refuses, the change is undone.
  virtual void AddToFavorites(bool notify) = 0;
  virtual void RemoveFromFavorites(bool notify) = 0;

  /// As for a font. The status then follows the family's fonts.
  virtual VLFamilySyncStatus GetSyncStatus() const = 0;
  virtual void Sync(bool request) = 0;
  virtual void UnSync(bool request) = 0;
};

/// A value that shares one family. An empty handle answers empty values and does nothing.
class VLFontFamily final : public IVLFontFamily {
 public:
  VLFontFamily() = default;
  explicit VLFontFamily(std::shared_ptr<IVLFontFamily> family) : mFamily(std::move(family)) {}

  bool IsEmpty() const { return !mFamily; }

  bool IsReady() const override;
  std::string GetFamilyName() const override;
  std::string GetFamilySlug() const override;
  VLLanguage GetDefaultLanguage() const override;
  std::uint64_t GetNumFonts() const override;
  VLFont GetNthFont(std::uint64_t position) const override;
  VLFont GetDisplayFont() const override;
  VLError DownloadStyles() override;
  bool IsFavorite() const override;
  void AddToFavorites(bool notify) override;
  void RemoveFromFavorites(bool notify) override;
  VLFamilySyncStatus GetSyncStatus() const override;
  void Sync(bool request) override;
  void UnSync(bool request) override;

 private:
  std::shared_ptr<IVLFontFamily> mFamily;
};

}  // namespace vl
