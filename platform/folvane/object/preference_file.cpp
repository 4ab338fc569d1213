#include "folvane/object/preference_file.h"

#include <zlib.h>

#include <vector>

#include "folvane/object/stream.h"

// The file is a signature, the CRC-32 of the body, and the body: the format number and a list of records.

namespace {

constexpr std::string_view kSignature = "Folvane preferences";

using Records = std::vector<std::pair<ImplementationID, std::string>>;

std::int32_t Checksum(const std::string& bytes) {
  return static_cast<std::int32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void XferEnvelope(IKvStream& stream, std::string& signature, std::int32_t& checksum, std::string& body) {
  stream.XferBytes(signature);
  stream.XferInt32(checksum);
  stream.XferBytes(body);
}

void XferBody(IKvStream& stream, std::int32_t& format, Records& records) {
  stream.XferInt32(format);
  stream.XferList(records, [&](auto& record) {
    stream.XferID(record.first);
    stream.XferBytes(record.second);
  });
}

}  // namespace

std::optional<PreferenceFile> PreferenceFile::Parse(const std::string& bytes) {
  std::string signature, body;
  std::int32_t checksum = 0;
  auto envelope = IKvStream::Reading(bytes);
  XferEnvelope(envelope, signature, checksum, body);
  if (envelope.HasFailed() || signature != kSignature || checksum != Checksum(body)) return std::nullopt;

  PreferenceFile file;
  Records list;
  auto stream = IKvStream::Reading(std::move(body));
  XferBody(stream, file.format, list);
  if (stream.HasFailed()) return std::nullopt;
  file.records.insert(list.begin(), list.end());
  return file;
}

std::string PreferenceFile::Serialize() const {
  std::int32_t number = format;
  Records list(records.begin(), records.end());
  auto stream = IKvStream::Writing();
  XferBody(stream, number, list);

  std::string signature(kSignature), body = stream.Bytes();
  std::int32_t checksum = Checksum(body);
  auto envelope = IKvStream::Writing();
  XferEnvelope(envelope, signature, checksum, body);
  return envelope.Bytes();
}
