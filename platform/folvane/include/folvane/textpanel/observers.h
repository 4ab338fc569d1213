#pragma once

#include <limits>

#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/control_data.h"

/// Which attribute a widget stands for. It can be a template argument.
struct TextAttrBindingRecord {
  ClassID attribute{};
  KvReal min = -1e9;  ///< In the attribute's units. A field's validation accepts no more than these.
  KvReal max = 1e9;
  KvReal factor = 1;  ///< The widget's units for one of the attribute's.
  Strand strand = Strand::kCharacter;

  /// The data interface whose changes are the user's edits. By default the widget's tri-state, else its text when it is
  /// a field, else its list.
  KvIID widgetData{};
};

/// On every widget.
class TextAttrBinding : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xE101};

  virtual const TextAttrBindingRecord& GetBinding() const = 0;
  virtual void SetBinding(const TextAttrBindingRecord& record) = 0;

  /// The widget may show something else than the observer last put there. The host sets it on attaching and after
  /// each edit; the observer clears it once it has set the widget.
  virtual bool GetForceRefresh() const = 0;
  virtual void SetForceRefresh(bool force) = 0;

  /// The server's target accepts unknown values: a blank widget takes the attribute out of it.
  virtual bool IsUnknownAllowed() const = 0;
};

/// Keeps one widget in step with one attribute of the target that the nearest server gives.
///
/// It is muted while it reads or writes, so it may set its widget with notification: others hear that, but it is not
/// taken for an edit. Nor is anything that happens during `AutoAttach` or `AutoDetach`. Reading never enables or
/// disables the widget. To have a sibling write as part of the same edit, set the sibling's widget from
/// `WidgetToTarget`, or call the server's `Write` with its observer.
class TextTargetObserver : public CObserver {
 public:
  TextTargetObserver(IKvUnknown* boss, const TextAttrBindingRecord& binding);

  /// A change of the widget makes the server send `kWidgetToTargetMsg` here.
  void Update(const Notification& notification) override;

  /// Also shows the target.
  void AutoAttach() override;

  /// Muted until the answer goes out of scope.
  auto Mute() { return ScopedValue(muteCount_, muteCount_ + 1); }
  bool IsMuted() const { return muteCount_ > 0; }

 protected:
  // Each answers whether it changed anything.

  /// The base shows the first value through `ApplyAttrToWidget`, or the unknown state when there is none.
  virtual bool TargetToWidget(const ITextTargetAttributes& target);

  /// The base tries `WriteUnknown`, and otherwise applies what `SetAttribute` makes.
  virtual bool WidgetToTarget(ITextTargetAttributes& target);

  /// `mixed`: the target has other values too.
  virtual bool ApplyAttrToWidget(const Attribute& /*attribute*/, bool /*mixed*/) { return false; }

  /// Puts the widget's value into an attribute of the bound class.
  virtual bool SetAttribute(Attribute& /*attribute*/) const { return false; }

  /// Blank, mixed or without a selection, whichever the widget can be.
  virtual bool SetWidgetToUnknown();

  /// Removes the attribute when the widget is in that state.
  virtual bool SetAttributeToUnknown(ITextTargetAttributes& target);

  virtual bool EnableWidget();
  virtual bool DisableWidget();

  /// `SetAttributeToUnknown`, where the unknown state is allowed.
  bool WriteUnknown(ITextTargetAttributes& target) {
    return Binding().IsUnknownAllowed() && SetAttributeToUnknown(target);
  }

  /// Applies a number or flag as the bound attribute, on the bound strand.
  bool ApplyNumber(ITextTargetAttributes& target, KvReal number) const;

  TextAttrBinding& Binding() const { return binding_; }
  const TextAttrBindingRecord& Bound() const { return binding_.GetBinding(); }
  Ref<CTextTargetServer> QueryTargetServer() const { return QuerySelfOrParentFor<CTextTargetServer>(this); }

 private:
  KvIID WidgetDataIID() const;
  void Read(const ITextTargetAttributes& target);

  TextAttrBinding& binding_;
  int muteCount_ = 0;
};

/// For a number field. Mixed values leave it blank. It serves real and whole-number attributes alike.
class TARealNumberObserver : public TextTargetObserver {
 public:
  using TextTargetObserver::TextTargetObserver;

 protected:
  bool ApplyAttrToWidget(const Attribute& attribute, bool mixed) override;

  /// False for a value outside the binding's limits.
  bool SetAttribute(Attribute& attribute) const override;
  bool SetWidgetToUnknown() override;

  // In the attribute's units.
  virtual void SetWidgetData(KvReal value);
  virtual std::optional<KvReal> GetWidgetData() const;

  /// Near nothing while the field is blank.
  KvReal lastShown_ = std::numeric_limits<KvReal>::quiet_NaN();
};
using TAInt16Observer = TARealNumberObserver;

/// For a check box or toggle button, and an attribute that is 1 when on. A mixed box applies nothing.
class TATriObserver : public TextTargetObserver {
 public:
  using TextTargetObserver::TextTargetObserver;

 protected:
  /// Mixed when `GetAttrBool` differs between the values.
  bool TargetToWidget(const ITextTargetAttributes& target) override;
  bool ApplyAttrToWidget(const Attribute& attribute, bool mixed) override;
  bool SetAttribute(Attribute& attribute) const override;

  virtual bool GetAttrBool(const Attribute& attribute) const { return attribute.AsNumber() != 0; }
  TriState GetWidgetData() const;
};
