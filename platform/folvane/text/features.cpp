/*
 * Translates a run's attributes into OpenType feature settings, and tells which tags belong to a
 * single attribute. Both directions read the same tables, so an entry added to a switch table
 * reaches both. Settings are appended in a deliberate order, switches first and choices
 * afterwards, because a later setting for the same tag overrides an earlier one.
 */
#include "folvane/text/features.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <span>

#include "folvane/fonts/face.h"

namespace {

// Tags are separated by one blank.
constexpr std::pair<AttributeKey<bool>, std::string_view> kSwitchedOn[] = {
    {attr::kOrdinals, "ordn"},
    {attr::kFractions, "frac"},
    {attr::kDiscretionaryLigatures, "dlig"},
    {attr::kTitling, "titl"},
    {attr::kSlashedZero, "zero"},
    {attr::kHistorical, "hist"},
    {attr::kSwash, "cswh swsh"},
    {attr::kOverlapSwash, "olap"},
    {attr::kStylisticAlternates, "salt"},
    {attr::kJustificationAlternates, "jalt"},
    {attr::kStretchAlternates, "stch"},
    {attr::kHVKana, "hkna"},
    {attr::kProportionalMetrics, "palt"},
    {attr::kRomanItalics, "ital"},
};

// These tags are set to 0 while their attribute is off; when it is on, this table adds nothing.
constexpr std::pair<AttributeKey<bool>, std::string_view> kSwitchedOff[] = {
    {attr::kLigatures, "liga clig"},
    {attr::kContextualAlternates, "calt"},
    // HarfBuzz would form a fraction around every fraction slash.
    {attr::kFractions, "frac numr dnom"},
};

// By the attribute's value.
constexpr std::array kCapitalModes{"", "smcp", "", "c2sc"};
// The position in the list is the attribute's value, so entries must not be reordered. An empty
// string sets no feature.
constexpr std::array kPositions{"", "", "", "sups", "subs", "numr", "dnom"};
// Unlike the lists around it, this one has no empty entry, so value 0 also sets features.
constexpr std::array kFigureStyles{"tnum lnum", "pnum onum", "pnum lnum", "tnum onum"};
constexpr std::array kPositionalForms{"", "", "init", "medi", "fina", "isol"};
constexpr std::array kGlyphForms{"",     "trad", "expt", "jp78", "jp83", "hwid", "twid",
                                 "qwid", "nlck", "pwid", "fwid", "jp90", "jp04"};

constexpr std::string_view kAlternatesTag = "salt";  ///< Its value chooses the alternate.
constexpr int kStylisticSetCount = 20;
constexpr std::size_t kTagLength = 4;

// Steps over a tag and its blank: "liga clig" is cut at 0 and 5, and an empty string gives
// nothing. The results point into the argument, which must outlive them.
std::vector<std::string_view> Split(std::string_view tags) {
  std::vector<std::string_view> split;
  for (std::size_t i = 0; i < tags.size(); i += kTagLength + 1) split.push_back(tags.substr(i, kTagLength));
  return split;
}

/// The tags of every value of an attribute whose values are all OpenType features, each once.
std::vector<std::string_view> TagsOfChoices(std::span<const char* const> choices) {
  std::vector<std::string_view> tags;
  for (const std::string_view choice : choices) {
    for (const std::string_view tag : Split(choice)) {
      if (std::ranges::find(tags, tag) == tags.end()) tags.push_back(tag);
    }
  }
  return tags;
}

}  // namespace

std::vector<std::string_view> FeatureTagsOf(ClassID attribute) {
  using Table = std::span<const std::pair<AttributeKey<bool>, std::string_view>>;
  // Fractions stand in both tables; the first match wins, so they answer with "frac" alone.
  for (const Table table : {Table(kSwitchedOn), Table(kSwitchedOff)}) {
    const auto found = std::ranges::find(table, attribute, [](const auto& entry) { return ClassID(entry.first); });
    if (found != table.end()) return Split(found->second);
  }
  if (attribute == attr::kStylisticAlternate) return {kAlternatesTag};
  if (attribute == attr::kFigureStyle) return TagsOfChoices(kFigureStyles);
  if (attribute == attr::kPositionalForm) return TagsOfChoices(kPositionalForms);
  return {};
}

std::vector<FeatureSetting> FeaturesOf(const AttributeRun& run) {
  std::vector<FeatureSetting> features;
  const auto set = [&](std::string_view tags, std::uint32_t value) {
    for (const std::string_view tag : Split(tags)) features.push_back({TagOf(tag), value});
  };
  const auto choose = [&](const auto& choices, std::int32_t index) {
    // A value outside the table sets nothing and leaves the shaper's default.
    if (index >= 0 && index < std::ssize(choices)) set(choices[index], 1);
  };

  // Later settings win.
  for (const auto& [key, tags] : kSwitchedOff) {
    if (!run[key]) set(tags, 0);
  }
  for (const auto& [key, tags] : kSwitchedOn) {
    if (run[key]) set(tags, 1);
  }
  choose(kCapitalModes, run[attr::kCapitalMode]);
  // Must follow the switches: with fractions off "numr" has been set to 0, and value 5 here sets
  // it to 1 again.
  choose(kPositions, run[attr::kPosition]);
  choose(kFigureStyles, run[attr::kFigureStyle]);
  choose(kPositionalForms, run[attr::kPositionalForm]);
  choose(kGlyphForms, run[attr::kGlyphForm]);
  // Overrides the 1 that the stylistic alternates switch may have set for the same tag.
  if (run[attr::kStylisticAlternate] > 0) set(kAlternatesTag, run[attr::kStylisticAlternate]);

  const std::int32_t sets = run[attr::kStylisticSets];
  for (int k = 1; k <= kStylisticSetCount; ++k) {
    // Bit k stands for set k and bit 0 is not read, so 6 gives "ss01" and "ss02". The formatted
    // string lasts until the call returns, by which time its tag is a number.
    if ((sets >> k & 1) != 0) set(fmt::format("ss{:02}", k), 1);
  }
  return features;
}
