#pragma once

#include "folvane/object/session.h"
#include "folvane/textpanel/observers.h"
#include "folvane/widgets/control_view.h"

// The pieces that the plug-in's text-attribute observers are put together from:
//
//   using CharTrackingObserver = BoundObserver<LogsUse<TARealNumberObserver>, TextAttrBindingRecord{.attribute =
//   attr::kTracking}>;

/// `Base`, bound as `binding` says.
template <class Base, TextAttrBindingRecord binding>
class BoundObserver : public Base {
 public:
  explicit BoundObserver(IKvUnknown* boss) : Base(boss, binding) {}
};

/// Tells analytics about each edit.
template <class Base>
class LogsUse : public Base {
 public:
  using Base::Base;

  void Update(const Notification& notification) override {
    Base::Update(notification);
    if (notification.change == kWidgetToTargetMsg) LogControlUse(this);
  }
};

/// Tells the host's feature-use utility about each edit, in place of analytics.
template <class Base>
class NotesFeatureUse : public Base {
 public:
  using Base::Base;

  void Update(const Notification& notification) override {
    Base::Update(notification);
    if (notification.change != kWidgetToTargetMsg) return;
    if (const Ref utils = UtilsBoss::QueryUtils<IFeatureUseUtils>()) utils->NoteFeatureUse(this);
  }
};

/// Also shows the target anew when only the frame has changed.
template <class Base>
class FollowsFrame : public Base {
 public:
  using Base::Base;

  void AutoAttach() override {
    Base::AutoAttach();
    this->Observe(this->QueryTargetServer(), kTextFrameProtocol);
  }

  void Update(const Notification& notification) override {
    Notification ordinary = notification;
    if (ordinary.protocol == kTextFrameProtocol) ordinary.protocol = kTextTargetProtocol;
    Base::Update(ordinary);
  }
};
