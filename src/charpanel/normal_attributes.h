#pragma once

#include <span>

#include "folvane/text/text_model.h"

/// How to test, set and clear one kind of emphasis.
class ITACharNormalDataFunctions {
 public:
  virtual void AddToList(AttributeBossList& list, bool on, ClassID attribute) const = 0;

  /// The command that gives a range what `AddToList` adds.
  Ref<ICommand> ApplyToText(ITextModel& story, RangeData range, bool on, ClassID attribute) const;

  virtual bool IsOn(const Attribute& value) const = 0;

 protected:
  ~ITACharNormalDataFunctions() = default;
};

struct CharNormalAttr {
  ClassID attribute;
  const ITACharNormalDataFunctions& functions;
};

/// The kinds of emphasis that text must be free of to be normal.
std::span<const CharNormalAttr> CharNormalAttrTable();
