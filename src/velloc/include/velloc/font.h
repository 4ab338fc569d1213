#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "velloc/font_types.h"
#include "zut/holders.h"

namespace vl {

/// One style of a cloud family. Any thread.
class IVLFont {
 public:
  static constexpr std::uint32_t kUseState = 1;
  static constexpr std::uint32_t kUsageFlags = 0x40000000;

  virtual ~IVLFont() = default;

  /// Whether the font's data is at hand, so that `GetSharvelFontDict` answers.
  virtual bool IsReady() const = 0;
  virtual bool IsEmpty() const = 0;

  /// The family's name, a blank and the style's name.
  virtual std::string GetFontName() const = 0;
  virtual std::string GetFamilyName() const = 0;
  virtual std::string GetStyleName() const = 0;
  virtual std::string GetPostScriptName() const = 0;
  virtual std::string GetLocalizedName(VLLanguage language) const = 0;
  /// Always empty; see `GetFontFilePath`.
  virtual std::string GetPath() const = 0;
  /// The service's identifier.
  virtual std::string GetNbID() const = 0;
  virtual VLFontType GetFontType() const = 0;
  /// The font's file in the cache; empty while there is none.
  virtual std::string GetFontFilePath() const = 0;
  virtual std::uint64_t GetFontFileSize() const = 0;
  virtual std::uint32_t GetFontUseState() const = 0;
  virtual std::uint32_t GetUsageFlags() const = 0;
  virtual VLLanguage GetDefaultLanguage() const = 0;
  virtual bool IsVariableFont() const = 0;
  virtual bool IsRecentlyAdded() const = 0;

  virtual VLFontClassification GetFontClassification() const = 0;
  virtual VLFontWeight GetFontWeight() const = 0;
  virtual VLFontWidth GetFontWidth() const = 0;
  virtual VLFontXHeight GetFontXHeight() const = 0;
  virtual VLFontContrast GetFontContrast() const = 0;
  virtual VLFontCapitals GetFontCapitals() const = 0;
  virtual VLFontNumerals GetFontNumerals() const = 0;

  virtual std::vector<VLFont> GetSimilarFonts() const = 0;
  /// Null when the current catalogue has no family of the font's family name.
  virtual std::shared_ptr<VLFontFamily> GetFamily() const = 0;

  virtual VLFontSyncStatus GetSyncStatus() const = 0;
  /// With `request` the service is asked and the outcome comes through the font callbacks. Without, only the status
  /// changes. Nothing is asked while the last error is fatal.
  virtual void Sync(bool request, bool updateFamily) = 0;
  virtual void UnSync(bool request) = 0;

  /// Makes the font ready. The outcome goes to `callback` alone, or to the registered font callbacks when it is empty.
  /// A font in the disk cache answers before the call returns. A font that is ready already calls nobody.
  virtual void ScheduleFontDownload(VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority) = 0;
  /// The font engine's dictionary; empty unless the font is ready.
  virtual SVBaseRef GetSharvelFontDict() const = 0;
  /// Asks for the font's file to be kept for good. The library has no such store, so the callback gets `!flag`.
  virtual void RequestSharvelFontDict(bool flag, VLFontRequestDictCallback callback) = 0;
  /// Gives the memory of the font's data back. Dictionaries that were handed out become unusable.
  virtual void FreeMemDataStore() = 0;

  /// Records the use for the service's reports, in the used-fonts cache mode.
  virtual void MarkFontUsed(std::string documentId, VLFontUseOperation operation) = 0;
};

/// A value that shares one font, and keeps it alive beyond a new catalogue or the library's end.
/// An empty handle answers empty values and does nothing.
class VLFont final : public IVLFont {
 public:
  VLFont() = default;
  explicit VLFont(std::shared_ptr<IVLFont> font) : mFont(std::move(font)) {}

  bool IsReady() const override;
  bool IsEmpty() const override;
  std::string GetFontName() const override;
  std::string GetFamilyName() const override;
  std::string GetStyleName() const override;
  std::string GetPostScriptName() const override;
  std::string GetLocalizedName(VLLanguage language) const override;
  std::string GetPath() const override;
  std::string GetNbID() const override;
  VLFontType GetFontType() const override;
  std::string GetFontFilePath() const override;
  std::uint64_t GetFontFileSize() const override;
  std::uint32_t GetFontUseState() const override;
  std::uint32_t GetUsageFlags() const override;
  VLLanguage GetDefaultLanguage() const override;
  bool IsVariableFont() const override;
  bool IsRecentlyAdded() const override;
  VLFontClassification GetFontClassification() const override;
  VLFontWeight GetFontWeight() const override;
  VLFontWidth GetFontWidth() const override;
  VLFontXHeight GetFontXHeight() const override;
  VLFontContrast GetFontContrast() const override;
  VLFontCapitals GetFontCapitals() const override;
  VLFontNumerals GetFontNumerals() const override;
  std::vector<VLFont> GetSimilarFonts() const override;
  std::shared_ptr<VLFontFamily> GetFamily() const override;
  VLFontSyncStatus GetSyncStatus() const override;
  void Sync(bool request, bool updateFamily) override;
  void UnSync(bool request) override;
  void ScheduleFontDownload(VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority) override;
  SVBaseRef GetSharvelFontDict() const override;
  void RequestSharvelFontDict(bool flag, VLFontRequestDictCallback callback) override;
  void FreeMemDataStore() override;
  void MarkFontUsed(std::string documentId, VLFontUseOperation operation) override;

 private:
  std::shared_ptr<IVLFont> mFont;
};

}  // namespace vl
