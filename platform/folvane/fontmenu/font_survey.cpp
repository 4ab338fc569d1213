#include "folvane/fontmenu/font_survey.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

#include "folvane/object/stream.h"
#include "os/file_system.h"

namespace {

/// Far more than the measures of every font of a large library; a longer record is damaged.
constexpr std::uint64_t kLargestRecord = std::uint64_t{64} << 20;

/// The measures of font files by path and modification time, and when each face was first seen.
class MeasureRecord {
 public:
  struct Entry {
    std::string key;
    os::WallTimePoint modified;
    os::WallTimePoint firstSeen;
    FontMeasures measures;
  };

  /// A damaged file, or one of an unknown version, counts as none. The faces of an older version are measured again,
  /// but keep when they were first seen.
  explicit MeasureRecord(std::string path) : path_(std::move(path)) {
    auto stream = IKvStream::Reading(os::ReadFile(path_, kLargestRecord).value_or(""));
    std::vector<Entry> entries;
    std::int32_t version = 0;
    if (!Transfer(stream, entries, version)) return;
    measuredAlike_ = version == kVersion;
    for (Entry& entry : entries) stored_.emplace(entry.key, std::move(entry));
  }

  /// Measures the font unless its entry is current. Valid until the next call.
  const Entry& EntryOf(const IKvFont::Info& font) {
    std::string key = fmt::format("{}#{}", font.file, font.index);
    const os::WallTimePoint modified = os::Inspect(font.file).value_or(os::FileInfo()).modified;
    const auto stored = stored_.find(key);
    const bool isKnown = stored != stored_.end();
    if (isKnown && measuredAlike_ && stored->second.modified == modified) return current_.emplace_back(stored->second);

    // With no earlier record every font is new, and only the age of its file tells them apart.
    const os::WallTimePoint arrived = stored_.empty() ? std::min(modified, now_) : now_;
    changed_ = true;
    return current_.emplace_back(
        Entry{std::move(key), modified, isKnown ? stored->second.firstSeen : arrived, measurer_.Measure(font)});
  }

  /// Only a complete survey knows which fonts are gone. Failing to write costs no more than measuring again.
  void Save(bool complete) {
    if (!changed_ && (!complete || current_.size() == stored_.size())) return;
    if (!complete) {
      for (const Entry& entry : current_) stored_.erase(entry.key);
      for (auto& [key, entry] : stored_) current_.push_back(std::move(entry));
    }
    auto stream = IKvStream::Writing();
    std::int32_t version = kVersion;
    Transfer(stream, current_, version);
    std::ignore = os::WriteFileAtomically(path_, stream.Bytes());
  }

 private:
  /// Raise it whenever `FontMeasures` or the way of measuring changes. A change of the layout below also raises
  /// `kFirstOfLayout` to the new version.
  static constexpr std::int32_t kVersion = 2;
  static constexpr std::int32_t kFirstOfLayout = 1;

  static bool Transfer(IKvStream& stream, std::vector<Entry>& entries, std::int32_t& version) {
    stream.XferInt32(version);
    if (stream.HasFailed() || version < kFirstOfLayout || version > kVersion) return false;
    stream.XferList(entries, [&](Entry& entry) {
      stream.XferBytes(entry.key);
      Transfer(stream, entry.modified);
      Transfer(stream, entry.firstSeen);
      Transfer(stream, entry.measures);
    });
    return !stream.HasFailed();
  }

  static void Transfer(IKvStream& stream, os::WallTimePoint& time) {
    auto halves = std::bit_cast<std::array<std::int32_t, 2>>(time.time_since_epoch().count());
    for (std::int32_t& half : halves) stream.XferInt32(half);
    time = os::WallTimePoint(os::WallTimePoint::duration(std::bit_cast<std::int64_t>(halves)));
  }

  static void Transfer(IKvStream& stream, FontMeasures& m) {
    for (bool* flag : {&m.readable, &m.hasLetters, &m.monospaced, &m.capitalsOnly, &m.hasFigures, &m.oldStyleFigures})
      stream.XferBool(*flag);
    for (std::int32_t* number : {&m.familyClass, &m.familySubclass, &m.panoseKind, &m.panoseSerifStyle})
      stream.XferInt32(*number);
    for (double* real : {&m.xHeight, &m.letterWidth, &m.stem, &m.contrast, &m.serifReach, &m.serifThickness, &m.slant,
                         &m.overhang, &m.angularity})
      stream.XferReal(*real);
  }

  std::string path_;
  os::WallTimePoint now_ = os::WallTime();
  FontMeasurer measurer_;
  std::unordered_map<std::string, Entry> stored_;
  std::vector<Entry> current_;
  bool measuredAlike_ = false;  ///< Whether the stored measures were taken as this version takes them.
  bool changed_ = false;
};

std::vector<FontSurvey::Face> SurveyFamily(const IFontFamily& family, MeasureRecord& record) {
  std::vector<MeasureRecord::Entry> entries;
  std::uint32_t classMask = 0;
  for (const FontPtr& font : family.GetFaces()) {
    entries.push_back(record.EntryOf(font->GetInfo()));
    if (font == family.GetDefaultFace()) classMask = ClassMaskOf(font->GetInfo(), entries.back().measures);
  }

  std::vector<FontSurvey::Face> faces;
  for (const FontPtr& font : family.GetFaces()) {
    const MeasureRecord::Entry& entry = entries[faces.size()];
    auto& face = faces.emplace_back(FontSurvey::Face{font, classMask, TraitsOf(font->GetInfo(), entry.measures)});
    face.traits.added = entry.firstSeen;
    if (entry.measures.hasLetters) face.look.emplace(font->GetInfo(), entry.measures, classMask);
  }
  return faces;
}

}  // namespace

std::optional<FontSurvey> FontSurvey::Take(std::span<const FamilyPtr> families, const std::string& recordPath,
                                           const std::stop_token& stop) {
  MeasureRecord record(recordPath);
  FontSurvey survey;
  for (const FamilyPtr& family : families) {
    if (stop.stop_requested()) break;
    for (const Face& face : survey.families_.emplace_back(SurveyFamily(*family, record)))
      survey.faces_.emplace(face.font.get(), &face);
  }
  const bool complete = survey.families_.size() == families.size();
  record.Save(complete);
  return complete ? std::optional(std::move(survey)) : std::nullopt;
}

const FontSurvey::Face* FontSurvey::Find(const IKvFont& font) const {
  const auto found = faces_.find(&font);
  return found == faces_.end() ? nullptr : found->second;
}

std::vector<FontPtr> FontSurvey::NearestTo(const IKvFont& font, std::size_t limit) const {
  const Face* reference = Find(font);
  if (!reference || !reference->look) return {};

  struct Candidate {
    float distance = INFINITY;
    const Face* face = nullptr;
  };
  std::vector<Candidate> candidates;
  for (const std::vector<Face>& family : families_) {
    if (family.front().font->GetFamilyName() == font.GetFamilyName()) continue;
    Candidate nearest;
    for (const Face& face : family) {
      const float distance = face.look ? face.look->DistanceTo(*reference->look) : INFINITY;
      if (distance < nearest.distance) nearest = {distance, &face};
    }
    if (nearest.face) candidates.push_back(nearest);
  }
  std::ranges::stable_sort(candidates, {}, &Candidate::distance);
  candidates.resize(std::min(limit, candidates.size()));

  std::vector<FontPtr> fonts;
  fonts.reserve(candidates.size());
  for (const Candidate& candidate : candidates) fonts.push_back(candidate.face->font);
  return fonts;
}
