#pragma once

#include "folvane/text/selection.h"

/// That of the active selection; nothing while it cannot take attributes.
inline Ref<ITextAttributeSuite> QueryTextAttrSuite() {
  const Ref suite = QuerySelection<ITextAttributeSuite>();
  return suite && suite->CanApplyAttributes() ? suite : nullptr;
}
