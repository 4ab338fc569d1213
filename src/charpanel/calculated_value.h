#pragma once

#include "folvane/object/data.h"
#include "folvane/widgets/field.h"

/// Answers what the field's observer gave to `SetCalculatedValue`.
class StoredCalcValue : public CComboBoxCalcValue {
 public:
  using CComboBoxCalcValue::CComboBoxCalcValue;

  bool HasNoCalculatedValue() const override { return GetData<IBoolData>(this); }
  KvReal GetCalculatedValue() const override { return GetData<IRealData>(this); }
};
