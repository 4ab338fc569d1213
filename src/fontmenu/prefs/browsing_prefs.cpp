/*
 * Keeps the settings for browsing fonts, three switches and a spare number, in a persistent
 * object. The setters share one Store, which leaves an unchanged value alone. CopyTo fills another
 * object through its setters, so that a command can start from the current values and change just
 * one.
 */
#include "fontmenu/browsing_prefs.h"

#include "folvane/object/locale.h"
#include "folvane/object/stream.h"
#include "plugin/factory.h"

namespace {

class VisualFontBrowsingPrefs final : public CKvUnknown<IVisualFontBrowsingPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  void CopyTo(IVisualFontBrowsingPrefs& target) const override {
    target.SetDontShowSyncAlert(GetDontShowSyncAlert());
    target.SetJapaneseFontsEnabled(GetJapaneseFontsEnabled());
    target.SetCloudFontsEnabled(GetCloudFontsEnabled());
    target.SetSpareValue(GetSpareValue());
  }

  bool GetDontShowSyncAlert() const override { return dontShowSyncAlert_; }
  void SetDontShowSyncAlert(bool dontShow) override { Store(dontShowSyncAlert_, dontShow); }
  bool GetJapaneseFontsEnabled() const override { return japaneseFontsEnabled_; }
  void SetJapaneseFontsEnabled(bool enabled) override { Store(japaneseFontsEnabled_, enabled); }
  bool GetCloudFontsEnabled() const override { return cloudFontsEnabled_; }
  void SetCloudFontsEnabled(bool enabled) override { Store(cloudFontsEnabled_, enabled); }
  std::int32_t GetSpareValue() const override { return spareValue_; }
  void SetSpareValue(std::int32_t value) override { Store(spareValue_, value); }

  // One function serves both directions, so the order and types here are the stored format.
  // Loading bypasses Store and marks nothing as changed.
  void ReadWrite(IKvStream& stream) {
    stream.XferBool(dontShowSyncAlert_);
    stream.XferBool(japaneseFontsEnabled_);
    stream.XferBool(cloudFontsEnabled_);
    stream.XferInt32(spareValue_);
  }

 private:
  template <class T>
  void Store(T& field, T value) {
    if (field == value) return;
    // Called while the field still holds its old value.
    PreDirty(*this);
    field = value;
  }

  bool dontShowSyncAlert_ = false;
  // Starts out on only under a Japanese interface, until a stored value replaces it.
  bool japaneseFontsEnabled_ = WLocaleSetting::GetLocale().GetUILanguage() == KvLocaleId::Language::kJapanese;
  bool cloudFontsEnabled_ = true;
  std::int32_t spareValue_ = 0;
};
PERSISTENT_IMPLEMENTATION(VisualFontBrowsingPrefs);

}  // namespace
