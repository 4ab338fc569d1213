/*
 * Reads or writes values as raw little-endian bytes, with one set of methods for both directions,
 * so that a single hook can serve loading and saving. A failure while reading sticks: later
 * transfers then leave their values alone.
 */
#include "folvane/object/stream.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little);

IKvStream IKvStream::Reading(std::string bytes) {
  IKvStream stream;
  stream.bytes_ = std::move(bytes);
  stream.reading_ = true;
  return stream;
}

void IKvStream::XferRaw(void* value, std::size_t size) {
  if (!reading_) {
    bytes_.append(static_cast<const char*>(value), size);
    return;
  }
  // Comparing with the bytes that remain, rather than adding to the position, cannot overflow.
  failed_ = failed_ || size > bytes_.size() - position_;
  if (failed_) return;
  std::memcpy(value, bytes_.data() + position_, size);
  position_ += size;
}

void IKvStream::XferBool(bool& value) {
  AsField(FieldKind::kValue, [&] {
    std::int16_t word = value ? 1 : 0;
    XferRaw(&word, sizeof word);
    value = word != 0;
  });
}

void IKvStream::XferInt32(std::int32_t& value) {
  AsField(FieldKind::kValue, [&] { XferRaw(&value, sizeof value); });
}

void IKvStream::XferReal(double& value) {
  AsField(FieldKind::kValue, [&] { XferRaw(&value, sizeof value); });
}

void IKvStream::XferBytes(std::string& bytes) {
  AsField(FieldKind::kValue, [&] {
    auto length = static_cast<std::uint32_t>(bytes.size());
    XferRaw(&length, sizeof length);
    if (reading_) {
      // The length is checked before the resize, so that a damaged one does not cause a huge
      // allocation.
      failed_ = failed_ || length > bytes_.size() - position_;
      if (failed_) return;
      bytes.resize(length);
    }
    XferRaw(bytes.data(), length);
  });
}

void IKvStream::XferString(KvString& text) {
  AsField(FieldKind::kValue, [&] {
    bool isKey = text.IsTranslatable();
    std::string bytes = text.Utf8();
    XferBool(isKey);
    XferBytes(bytes);
    // The text changes only when both the flag and the bytes were read.
    if (reading_ && !failed_) text = isKey ? KvString::Key(bytes) : KvString(std::move(bytes));
  });
}
