#pragma once

#include <cstdint>

#include "folvane/object/unknown.h"

/// Stores the `IVisualFontBrowsingPrefs` that it carries. It broadcasts nothing.
inline constexpr ClassID kSetVisualFontBrowsingPrefsCmdBoss{0x22812};

/// On the session preferences, which change only through `SetVisualFontBrowsingPrefsCmd`, and on that command.
class IVisualFontBrowsingPrefs : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x691B};

  virtual void CopyTo(IVisualFontBrowsingPrefs& target) const = 0;

  virtual bool GetDontShowSyncAlert() const = 0;
  virtual void SetDontShowSyncAlert(bool dontShow) = 0;

  /// Whether Japanese cloud fonts are offered. At first, only with a Japanese user interface.
  virtual bool GetJapaneseFontsEnabled() const = 0;
  virtual void SetJapaneseFontsEnabled(bool enabled) = 0;

  /// Whether the cloud-font client may run at all.
  virtual bool GetCloudFontsEnabled() const = 0;
  virtual void SetCloudFontsEnabled(bool enabled) = 0;

  /// Has no meaning, but keeps its place in the stored record.
  virtual std::int32_t GetSpareValue() const = 0;
  virtual void SetSpareValue(std::int32_t value) = 0;
};
