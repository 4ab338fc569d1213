#pragma once

#include "folvane/textpanel/observers.h"

// The observer bases and lists for what a stroke looks like. A `WidgetID` names a widget of the same dialog.

/// A drop-down that shows the colours of its `IUIDListData`, each with a chip.
inline constexpr ClassID kColorListWidgetBoss = NamedID("ColorListWidgetBoss");
/// A drop-down that shows each stroke type with a sample.
inline constexpr ClassID kStrokeTypeListWidgetBoss = NamedID("StrokeTypeListWidgetBoss");

/// False only while the list shows a type without gaps: a blank one may stand for any type.
bool CheckStrokeTypeForGap(AnyInterface widget, WidgetID typeList);

bool CheckStrokeColorIsNone(AnyInterface widget, WidgetID colorList);

/// For a `kColorListWidgetBoss`. Mixed colours, and one that the list lacks, leave it blank.
class TAColorObserver : public TextTargetObserver {
 public:
  using TextTargetObserver::TextTargetObserver;

 protected:
  /// Fills the list before the target is first shown. The base lists the swatches.
  virtual void Init();

  /// Has the list filled anew the next time.
  void ClearValues() { initialized_ = false; }

  void ListColors(const UIDList& colors);

  bool TargetToWidget(const ITextTargetAttributes& target) override;
  bool SetAttribute(Attribute& attribute) const override;

 private:
  bool initialized_ = false;
};

/// For a `kStrokeTypeListWidgetBoss`.
class TATypeObserver : public TextTargetObserver {
 public:
  using TextTargetObserver::TextTargetObserver;

 protected:
  bool ApplyAttrToWidget(const Attribute& attribute, bool mixed) override;
  bool SetAttribute(Attribute& attribute) const override;
};

/// For a field in percent.
class TATintObserver : public TARealNumberObserver {
 public:
  using TARealNumberObserver::TARealNumberObserver;

 protected:
  /// Enables the field unless the colour is None.
  void UpdateTintWidgetBasedOnColor(WidgetID colorList);
};

class TAOverprintObserver : public TATriObserver {
 public:
  using TATriObserver::TATriObserver;

 protected:
  /// Until `AutoDetach`.
  void AttachToColorTintWidgets(WidgetID colorList, WidgetID tintField);

  /// Enables the box where there is ink to print: a colour, in a tint that is in force and above zero.
  void UpdateOverprintWidgetBasedOnColorOrTint(WidgetID tintField, WidgetID colorList);
};
