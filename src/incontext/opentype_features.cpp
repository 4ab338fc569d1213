/*
 * Reads, switches and names a single OpenType feature, given its entry in the table. The state is
 * derived from the switching, so both follow the same rules for each kind.
 */
#include "opentype_features.h"

FeatureState OpenTypeFeatureCandidate::GetState(const ITextAttributeSuite& suite, int set) const {
  // A value has the feature when switching it on would leave it unchanged.
  return suite.GetState(featureClass, [&](const Attribute& value) { return value == Switched(value, set, true); });
}

Attribute OpenTypeFeatureCandidate::Switched(const Attribute& current, int set, bool on) const {
  if (kind == Kind::kCapitalMode) return {attr::kCapitalMode, on ? caps::kSmallCapsFromCaps : caps::kNormal};
  if (kind != Kind::kStylisticSet) return {AttributeKey<bool>(ToNumber(featureClass)), on};
  const std::int32_t mask = current.Get(attr::kStylisticSets);
  // Each set has the bit of its own number, and the others are kept. Set 3 turns mask 2 into 2 | 8
  // = 10, and switching it off gives 2 again.
  return {attr::kStylisticSets, on ? mask | 1 << set : mask & ~(1 << set)};
}

std::string OpenTypeFeatureCandidate::GetTag(int set) const {
  if (kind != Kind::kStylisticSet) return std::string(tag);
  // Set numbers are padded to two digits: 3 gives "ss03" and 12 gives "ss12".
  const std::string digits = std::to_string(set);
  return (digits.size() == 1 ? "ss0" : "ss") + digits;
}

KvString OpenTypeFeatureCandidate::GetName(int set) const { return KvString::Key(nameKey).With({std::to_string(set)}); }

const OpenTypeFeatureCandidate* FindFeatureCandidate(ClassID featureClass) {
  const auto* found =
      std::ranges::find(OpenTypeFeatureCandidateTable, featureClass, &OpenTypeFeatureCandidate::featureClass);
  return found == OpenTypeFeatureCandidateTable.end() ? nullptr : found;
}
