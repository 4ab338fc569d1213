#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folvane/object/string.h"
#include "folvane/object/unknown.h"

/// Reads or writes persistent state: one sequence of transfers serves both ways. Numbers are little-endian.
/// A read past the end leaves the value as it was and the stream failed.
class IKvStream {
 public:
  static IKvStream Writing() { return {}; }
  static IKvStream Reading(std::string bytes);

  bool IsReading() const { return reading_; }
  bool HasFailed() const { return failed_; }

  /// What has been written.
  const std::string& Bytes() const { return bytes_; }

  void XferBool(bool& value);  ///< 16 bits.
  void XferInt32(std::int32_t& value);
  void XferReal(double& value);
  void XferBytes(std::string& bytes);  ///< A 32-bit length, then the bytes.
  void XferString(KvString& text);

  /// An identifier or enumeration, as 32 bits.
  template <class Enum>
  void XferID(Enum& id) {
    auto number = static_cast<std::int32_t>(id);
    XferInt32(number);
    id = static_cast<Enum>(number);
  }

  /// How two instances' changes to one stored list come together. As one value, the later save's list stands whole;
  /// by element, each keeps what it added and loses what it removed, which suits a list whose elements stand alone.
  enum class ListMerge { kAsOneValue, kByElement };

  /// A 32-bit count, then `transfer(element)` for each. Reading never trusts the count: it stops at the stream's end.
  template <class List, class Transfer>
  void XferList(List& list, Transfer transfer, ListMerge merge = ListMerge::kAsOneValue) {
    AsField(merge == ListMerge::kByElement ? FieldKind::kList : FieldKind::kValue, [&] {
      auto count = reading_ ? 0 : static_cast<std::int32_t>(list.size());
      XferInt32(count);
      if (!reading_) {
        for (auto& element : list) AsElement([&] { transfer(element); });
        return;
      }
      list.clear();
      for (; count > 0; --count) {
        typename List::value_type element{};
        AsElement([&] { transfer(element); });
        if (failed_) return;
        list.push_back(std::move(element));
      }
    });
  }

 private:
  friend struct RecordFields;

  enum class FieldKind { kValue, kList };

  /// Where one transfer that the record's owner made itself lies in `bytes_`; of a list merged by element, also where
  /// each element lies.
  struct Field {
    std::size_t begin = 0;
    std::size_t end = 0;
    FieldKind kind = FieldKind::kValue;
    std::vector<std::pair<std::size_t, std::size_t>> elements;
  };

  IKvStream() = default;
  void XferRaw(void* value, std::size_t size);
  std::size_t Position() const { return reading_ ? position_ : bytes_.size(); }

  /// Runs one transfer. While fields are noted, one that no other transfer contains becomes a field.
  template <class Body>
  void AsField(FieldKind kind, Body body) {
    if (!fields_) return body();
    const std::size_t begin = Position();
    const bool outermost = depth_++ == 0;
    body();
    --depth_;
    if (outermost) fields_->push_back({begin, Position(), kind, std::exchange(elements_, {})});
  }

  /// Runs the transfer of one element of a list.
  template <class Body>
  void AsElement(Body body) {
    const std::size_t begin = Position();
    body();
    // Only an outermost list is a field; one inside an element is part of that element.
    if (fields_ && depth_ == 1) elements_.emplace_back(begin, Position());
  }

  std::string bytes_;
  std::size_t position_ = 0;
  bool reading_ = false;
  bool failed_ = false;
  std::optional<std::vector<Field>> fields_;  ///< Noted only for the host's merge of stored records.
  std::vector<std::pair<std::size_t, std::size_t>> elements_;
  int depth_ = 0;
};

struct FormatVersion {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  PluginID plugin{};

  bool operator==(const FormatVersion&) const = default;
};

/// Brings preferences that an older version stored up to date. A provider of `kService`.
class IConversionProvider : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IConversionProvider");
  static constexpr ServiceID kService = NamedID("ConversionService");

  virtual std::int32_t CountConversions() const = 0;
  virtual void GetNthConversion(std::int32_t index, FormatVersion& from, FormatVersion& to) const = 0;
  virtual bool ShouldConvertImplementation(ImplementationID id, ClassID boss, std::int32_t conversion) const = 0;

  /// Rewrites one record of `length` bytes. Answers the implementation that it now belongs to.
  virtual ImplementationID ConvertImplementation(ImplementationID id, ClassID boss, std::int32_t conversion,
                                                 std::int32_t length, IKvStream& in, IKvStream& out) = 0;
};
