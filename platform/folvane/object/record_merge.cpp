/*
 * Cuts stored records into fields and merges three states of one record field by field. Read lets
 * a record's own hook run over the bytes and slices them where the stream noted a transfer, so
 * nothing here needs to know what a record means. MergeRecord then compares the slices as plain
 * bytes and joins the chosen ones into a new record.
 */
#include "folvane/object/record_merge.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "folvane/object/stream.h"

namespace {

using Elements = std::vector<std::string>;

bool SameForm(const RecordFields::Field& a, const RecordFields::Field& b) {
  return a.elements.has_value() == b.elements.has_value();
}

/// Elements of `list` that `other` lacks.
std::set<std::string_view> Missing(const Elements& list, const Elements& other) {
  const std::set<std::string_view> others(other.begin(), other.end());
  // The views point into the strings of `list`, which must outlive the returned set.
  std::set<std::string_view> missing;
  for (const std::string& element : list)
    if (!others.contains(element)) missing.insert(element);
  return missing;
}

// With base {A, B}, mine {A, B, C} and theirs {B, D}, they added D and removed A, so the result is
// D, B, C. An element that both sides added is taken from mine alone, so it does not come in
// twice.
Elements MergeList(const Elements& base, const Elements& mine, const Elements& theirs) {
  const std::set<std::string_view> addedByThem = Missing(theirs, base);
  const std::set<std::string_view> removedByThem = Missing(base, theirs);
  const std::set<std::string_view> mineHas(mine.begin(), mine.end());
  Elements merged;
  for (const std::string& element : theirs)
    if (addedByThem.contains(element) && !mineHas.contains(element)) merged.push_back(element);
  for (const std::string& element : mine)
    if (!removedByThem.contains(element)) merged.push_back(element);
  return merged;
}

std::string ListBytes(const Elements& elements) {
  auto stream = IKvStream::Writing();
  auto count = static_cast<std::int32_t>(elements.size());
  stream.XferInt32(count);
  std::string bytes = stream.Bytes();
  // The elements are already in stored form and go in as they are; only the count is written anew.
  for (const std::string& element : elements) bytes += element;
  return bytes;
}

std::string MergeField(const RecordFields::Field& base, const RecordFields::Field& mine,
                       const RecordFields::Field& theirs) {
  if (mine == base) return theirs.bytes;
  if (theirs == base || !mine.elements) return mine.bytes;
  // All three have elements here, because MergeRecord compares their forms before it calls this.
  return ListBytes(MergeList(*base.elements, *mine.elements, *theirs.elements));
}

}  // namespace

std::optional<RecordFields> RecordFields::Read(std::string bytes, const std::function<void(IKvStream&)>& read) {
  auto stream = IKvStream::Reading(std::move(bytes));
  // fields_ must exist before the hook runs, since the loop below slices by what was noted there.
  stream.fields_.emplace();
  read(stream);
  if (stream.HasFailed() || stream.position_ != stream.bytes_.size()) return std::nullopt;

  const auto slice = [&](std::size_t begin, std::size_t end) { return stream.bytes_.substr(begin, end - begin); };
  RecordFields record;
  for (const IKvStream::Field& noted : *stream.fields_) {
    Field& field = record.fields.emplace_back(Field{.bytes = slice(noted.begin, noted.end)});
    if (noted.kind != IKvStream::FieldKind::kList) continue;
    field.elements.emplace();
    for (const auto& [begin, end] : noted.elements) field.elements->push_back(slice(begin, end));
  }
  return record;
}

std::optional<std::string> MergeRecord(const RecordFields& base, const RecordFields& mine, const RecordFields& theirs) {
  const std::size_t count = mine.fields.size();
  if (base.fields.size() != count || theirs.fields.size() != count) return std::nullopt;
  std::string merged;
  for (std::size_t i = 0; i < count; ++i) {
    const RecordFields::Field &b = base.fields[i], &m = mine.fields[i], &t = theirs.fields[i];
    if (!SameForm(b, m) || !SameForm(m, t)) return std::nullopt;
    merged += MergeField(b, m, t);
  }
  return merged;
}
