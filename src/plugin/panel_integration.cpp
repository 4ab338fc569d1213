#include "folvane/object/stream.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/panels.h"
#include "plugin/factory.h"
#include "plugin/ids.h"

namespace {

/// The visual font browsing preferences once began with a flag and a number that they no longer have.
class CharPanelConversionProvider final : public CKvUnknown<IConversionProvider> {
 public:
  using CKvUnknown::CKvUnknown;

  std::int32_t CountConversions() const override { return 1; }

  void GetNthConversion(std::int32_t index, FormatVersion& from, FormatVersion& to) const override {
    if (index != kBrowsingPrefsConversion) return;
    from = kOldFormat;
    to = kNewFormat;
  }

  bool ShouldConvertImplementation(ImplementationID id, ClassID, std::int32_t conversion) const override {
    return conversion == kBrowsingPrefsConversion && id == kVisualFontBrowsingPrefsImpl;
  }

  ImplementationID ConvertImplementation(ImplementationID id, ClassID boss, std::int32_t conversion,
                                         std::int32_t length, IKvStream& in, IKvStream& out) override {
    if (!ShouldConvertImplementation(id, boss, conversion) || length <= 0) return id;
    bool droppedFlag = false;
    std::int32_t droppedNumber = 0;
    in.XferBool(droppedFlag);
    in.XferInt32(droppedNumber);

    bool dontShowSyncAlert = false, japaneseFontsEnabled = false, cloudFontsEnabled = false;
    std::int32_t spareValue = 0;
    for (IKvStream* stream : {&in, &out}) {
      for (bool* flag : {&dontShowSyncAlert, &japaneseFontsEnabled, &cloudFontsEnabled}) stream->XferBool(*flag);
      stream->XferInt32(spareValue);
    }
    return id;
  }

 private:
  static constexpr std::int32_t kBrowsingPrefsConversion = 0;
  static constexpr FormatVersion kOldFormat{2, 1, kCharPanelPluginID};
  static constexpr FormatVersion kNewFormat{20, 1, kCharPanelPluginID};
};
IMPLEMENTATION(CharPanelConversionProvider);

class CharPanelPropPnlActiveKit final : public CKvUnknown<IPropertiesPanelActiveKit> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsActive() const override {
    const Ref suite = QuerySelection<ITextAttributeSuite>();
    return !suite || suite->CanApplyAttributes();
  }
};
IMPLEMENTATION(CharPanelPropPnlActiveKit);

/// Gathers the character and paragraph widgets that are offered for touch.
class CharParaAttrTouchPanelView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void DoPostCreate() override {
    QYControlView::DoPostCreate();
    const Ref children = Query<IPanelControlData>(this);
    if (!children) return;
    const std::size_t position = children->GetWidgets().size();
    for (const auto& creator : QueryProviders<IPanelCreator>(IPanelCreator::kTouchTextService))
      children->AddWidget(creator->CreatePanel(), position);
  }
};
PERSISTENT_IMPLEMENTATION(CharParaAttrTouchPanelView);

}  // namespace
