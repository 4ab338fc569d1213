#pragma once

#include "folvane/textpanel/observers.h"

enum class FontStyleTrait { kBold, kItalic };

/// For a box that stands for no attribute, but switches each font of the selection to the nearest style of its family
/// with or without the trait. A font whose family has no such style stays.
class TAFontTraitObserver : public TATriObserver {
 public:
  TAFontTraitObserver(IKvUnknown* boss, FontStyleTrait trait) : TATriObserver(boss, {}), trait_(trait) {}

 protected:
  bool TargetToWidget(const ITextTargetAttributes& target) override;
  bool WidgetToTarget(ITextTargetAttributes& target) override;

 private:
  const FontStyleTrait trait_;
};
