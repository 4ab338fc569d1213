#pragma once

#include <string_view>
#include <vector>

#include "folvane/text/text_model.h"

struct FeatureSetting {
  std::uint32_t tag;
  std::uint32_t value;

  bool operator==(const FeatureSetting&) const = default;
};

/// The OpenType features that a run's attributes switch away from the shaper's defaults.
std::vector<FeatureSetting> FeaturesOf(const AttributeRun& run);

/// The tags of the OpenType features that a switch of the attribute turns on, or else off, or that any of its values
/// chooses where every value is an OpenType feature (figure style, positional form); none for another attribute.
std::vector<std::string_view> FeatureTagsOf(ClassID attribute);
