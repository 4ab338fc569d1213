#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class IKvStream;

/// A stored record as its read/write hook reads it: the bytes of each transfer that the hook makes itself, in order,
/// and for a list merged by element the bytes of each element too.
struct RecordFields {
  struct Field {
    std::string bytes;                                 ///< For a list, its count and all its elements.
    std::optional<std::vector<std::string>> elements;  ///< None unless it is a list merged by element.

    bool operator==(const Field&) const = default;
  };

  /// None when `read` fails on the bytes or leaves some of them unread.
  static std::optional<RecordFields> Read(std::string bytes, const std::function<void(IKvStream&)>& read);

  std::vector<Field> fields;
};

/// The record that another instance stored (`theirs`) with the changes that this one made to it since `base`, which
/// it last read or stored: each value that differs from `base` in `mine`, and of a list merged by element each element
/// that `mine` added or removed. A list that both changed keeps the order of `mine`, after what only `theirs` added.
/// None when the three do not have one form, as records of different versions may not.
std::optional<std::string> MergeRecord(const RecordFields& base, const RecordFields& mine, const RecordFields& theirs);
