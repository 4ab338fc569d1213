/*
 * Holds typed attribute values and lists of them with at most one attribute per class. A list
 * stays sorted by class ID, because ApplyAttribute, through which the constructor and
 * ApplyAttributes also go, inserts in place; lookups rely on that order for their binary search.
 */
#include <algorithm>
#include <cmath>

#include "folvane/text/attributes.h"

std::optional<Attribute> Attribute::Create(ClassID id) {
  const auto definitions = GetAttributeDefinitions();
  const auto definition =
      std::ranges::find(definitions, id, [](const auto& entry) { return entry.initial.GetClass(); });
  return definition == definitions.end() ? std::nullopt : std::optional(definition->initial);
}

// Keeps the type that the attribute already has: 2.5 is stored as true in a bool, as 3 in an
// integer, and unchanged in a real. Any other type is left alone and gives false.
bool Attribute::SetNumber(KvReal number) {
  if (std::holds_alternative<bool>(value_)) {
    value_ = number != 0;
  } else if (std::holds_alternative<std::int32_t>(value_)) {
    value_ = static_cast<std::int32_t>(std::lround(number));
  } else if (std::holds_alternative<KvReal>(value_)) {
    value_ = number;
  } else {
    return false;
  }
  return true;
}

KvReal Attribute::AsNumber() const {
  return std::visit(
      []<class T>(const T& value) -> KvReal {
        if constexpr (std::is_arithmetic_v<T>) return value;
        // Values that are not numbers count as 0.
        return 0;
      },
      value_);
}

AttributeBossList::AttributeBossList(std::initializer_list<Attribute> attributes) {
  for (const Attribute& attribute : attributes) ApplyAttribute(attribute);
}

void AttributeBossList::ApplyAttribute(Attribute attribute) {
  const auto place = std::ranges::lower_bound(attributes_, attribute.GetClass(), {}, &Attribute::GetClass);
  // The attribute applied last replaces an earlier one of its class.
  if (place != attributes_.end() && place->GetClass() == attribute.GetClass()) {
    *place = std::move(attribute);
  } else {
    attributes_.insert(place, std::move(attribute));
  }
}

void AttributeBossList::ApplyAttributes(const AttributeBossList& attributes) {
  for (const Attribute& attribute : attributes) ApplyAttribute(attribute);
}

void AttributeBossList::ClearOverride(ClassID id) {
  std::erase_if(attributes_, [&](const Attribute& attribute) { return attribute.GetClass() == id; });
}

const Attribute* AttributeBossList::QueryByClassID(ClassID id) const {
  const auto place = std::ranges::lower_bound(attributes_, id, {}, &Attribute::GetClass);
  return place != attributes_.end() && place->GetClass() == id ? &*place : nullptr;
}
