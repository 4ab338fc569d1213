#pragma once

#include "folvane/ui/events.h"

namespace qynui {

/// The content of a sticky window that derives from this sees all input first, unless a menu or a dialog is open.
class EventOverrider {
 public:
  /// True when the event is used up.
  virtual bool Override(const MouseEvent& event) = 0;
  virtual bool Override(const KeyEvent& event) = 0;

 protected:
  ~EventOverrider() = default;
};

}  // namespace qynui
