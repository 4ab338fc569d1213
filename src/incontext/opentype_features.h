#pragma once

#include <array>
#include <string>
#include <string_view>

#include "folvane/text/selection.h"

/// One feature that the OpenType menu can offer. `set` is the number of a stylistic set; other kinds ignore it.
struct OpenTypeFeatureCandidate {
  enum class Kind {
    kStylisticSet,  ///< One bit of a mask.
    kCapitalMode,   ///< Small capitals from capitals, or normal.
    kFlag,
    kNumberFlag,  ///< A flag that is set only on the numbers that it changes.
  };

  ClassID featureClass;
  std::string_view tag;
  Kind kind;
  std::string_view nameKey;

  /// Whether the selection has the feature.
  FeatureState GetState(const ITextAttributeSuite& suite, int set) const;

  /// What `current`, an attribute of the feature's class, becomes with the feature switched on or off.
  Attribute Switched(const Attribute& current, int set, bool on) const;

  std::string GetTag(int set) const;
  KvString GetName(int set) const;
};

inline constexpr int kStylisticSetCount = 20;

/// In the order of the menu's rows.
inline constexpr auto OpenTypeFeatureCandidateTable = [] {
  using enum OpenTypeFeatureCandidate::Kind;
  return std::to_array<OpenTypeFeatureCandidate>({
      {attr::kStylisticSets, "ssxx", kStylisticSet, "Stylistic Set ^1"},
      {attr::kContextualAlternates, "calt", kFlag, "Apply OT contextual alternates"},
      {attr::kTitling, "titl", kFlag, "Apply OT titling alternates"},
      {attr::kCapitalMode, "c2sc", kCapitalMode, "Apply OT smallcap from cap"},
      {attr::kDiscretionaryLigatures, "dlig", kFlag, "Apply OT discretionary ligatures"},
      {attr::kSwash, "cswh", kFlag, "Apply OT swash"},
      {attr::kSlashedZero, "zero", kFlag, "Apply OT slashed zero"},
      {attr::kFractions, "frac", kNumberFlag, "Apply OT fraction"},
      {attr::kOrdinals, "ordn", kNumberFlag, "Apply OT ordinal"},
  });
}();

/// Null for a class that the table lacks.
const OpenTypeFeatureCandidate* FindFeatureCandidate(ClassID featureClass);
