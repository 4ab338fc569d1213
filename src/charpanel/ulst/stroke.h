#pragma once

#include "charpanel/ids.h"
#include "folvane/textpanel/observers.h"

/// Everything in which the underline's options differ from the strikethrough's.
struct Stroke {
  const StrokeWidgets& widgets;
  ClassID on, weight, offset, type, color, tint, overprint, gapColor, gapTint, gapOverprint;
};

inline constexpr Stroke kUnderline{
    .widgets = kUnderlineWidgets,
    .on = attr::kUnderline,
    .weight = attr::kUnderlineWeight,
    .offset = attr::kUnderlineOffset,
    .type = attr::kUnderlineType,
    .color = attr::kUnderlineColor,
    .tint = attr::kUnderlineTint,
    .overprint = attr::kUnderlineOverprint,
    .gapColor = attr::kUnderlineGapColor,
    .gapTint = attr::kUnderlineGapTint,
    .gapOverprint = attr::kUnderlineGapOverprint,
};

inline constexpr Stroke kStrikeThrough{
    .widgets = kStrikeThroughWidgets,
    .on = attr::kStrikeThrough,
    .weight = attr::kStrikeThroughWeight,
    .offset = attr::kStrikeThroughOffset,
    .type = attr::kStrikeThroughType,
    .color = attr::kStrikeThroughColor,
    .tint = attr::kStrikeThroughTint,
    .overprint = attr::kStrikeThroughOverprint,
    .gapColor = attr::kStrikeThroughGapColor,
    .gapTint = attr::kStrikeThroughGapTint,
    .gapOverprint = attr::kStrikeThroughGapOverprint,
};

/// `Base`, for a control of a stroke's options. It is disabled while the On box is off, and judges its state anew after
/// everything that it hears.
template <class Base>
class StrokeOption : public Base {
 public:
  StrokeOption(IKvUnknown* boss, const Stroke& stroke, const TextAttrBindingRecord& binding)
      : Base(boss, binding), widgets_(stroke.widgets) {}

  void AutoAttach() override {
    Base::AutoAttach();
    this->Observe(RelatedWidget(this, widgets_.notifier), widgets_.notifierProtocol);
    this->Observe(RelatedWidget(this, widgets_.on), ITriStateControlData::kIID);
    UpdateEnabling();
  }

  void Update(const Notification& notification) override {
    if (this->IsMuted()) return;
    if (notification.protocol != widgets_.notifierProtocol) {
      Base::Update(notification);
    } else if (const Ref server = this->QueryTargetServer()) {
      this->Binding().SetForceRefresh(true);
      server->Read(*this);
    }
    UpdateEnabling();
  }

 protected:
  /// Enables or disables the widget while the On box is on or mixed.
  virtual void UpdateEnablingWhileOn() { this->EnableWidget(); }

  void ObserveList(WidgetID list) { this->Observe(RelatedWidget(this, list), IDropDownListController::kIID); }

  const StrokeWidgets& widgets_;

 private:
  void UpdateEnabling() {
    const Ref on = RelatedWidget<ITriStateControlData>(this, widgets_.on);
    if (on && !on->IsUnselected()) return UpdateEnablingWhileOn();
    this->DisableWidget();
  }
};

/// `Option`, for one of the two strokes.
template <class Option, const Stroke& stroke>
struct OptionOf final : Option {
  explicit OptionOf(IKvUnknown* boss) : Option(boss, stroke) {}
};
