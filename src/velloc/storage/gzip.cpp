/*
 * Turns text into gzip data and back through zlib, one fixed-size buffer at a time. Both
 * directions set up a stream over the input, hand its cleanup to a guard, and let one shared loop
 * call deflate or inflate until it stops answering Z_OK. What counts as success is decided
 * afterwards from the last result, since by then part of the output may already be in the caller's
 * string.
 */
#include "storage/gzip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>

#include "os/memory.h"
#include "runtime/log.h"

namespace vl::utils {
namespace {

constexpr std::string_view kLogComponent = "VLUtils";
// 15 for the largest window plus 16, which tells zlib to use the gzip header and trailer instead
// of its own.
constexpr int kGzipWindowBits = 31;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kBufferSize = 16384;
/// Room past the text, so that a reader that pads it, as the JSON decoder does, need not move it.
constexpr std::size_t kReadersPadding = 64;

using StreamEnd = std::unique_ptr<z_stream, int (*)(z_stream*)>;

// Must run before the init call, as zlib's state keeps a pointer to its z_stream, which may not
// move afterwards. A longer input is cut to what avail_in can count.
z_stream StreamOver(std::string_view in) {
  return {.next_in = reinterpret_cast<const Bytef*>(in.data()),
          .avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), std::numeric_limits<uInt>::max()))};
}

/// Runs `step` until it has nothing more to give, and answers its last result.
int Pump(z_stream& stream, int (*step)(z_stream*, int), int flush, std::string& out, std::size_t limit) {
  std::array<char, kBufferSize> buffer;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = buffer.size();
    result = step(&stream, flush);
    // Checked before the append, so a chunk that crosses the limit is dropped whole: with a limit
    // of 20000, the first 16384 bytes are kept and the second chunk is not.
    if (stream.total_out > limit) return Z_MEM_ERROR;
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  return result;
}

/// What the trailer claims, as far as the input could really hold it.
std::size_t ExpectedSize(std::string_view in, std::size_t limit) {
  constexpr std::size_t kHighestRatio = 1032;
  constexpr std::size_t kSizeBytes = 4;
  constexpr std::string_view kMagic = "\x1f\x8b";
  if (in.size() < kSizeBytes || !in.starts_with(kMagic)) return 0;
  std::size_t size = 0;
  // The trailer ends with the length, lowest byte first, so reading backwards starts at the
  // highest: 10 27 00 00 gives 0x2710, or 10000.
  for (std::size_t i = 1; i <= kSizeBytes; ++i) size = size << CHAR_BIT | static_cast<std::uint8_t>(in[in.size() - i]);
  // The length is only a claim, so it is capped by deflate's best ratio: 20 bytes of input never
  // reserve more than 20640.
  return std::min({size, in.size() * kHighestRatio, limit});
}

const char* MessageOf(const z_stream& stream) { return stream.msg ? stream.msg : ""; }

}  // namespace

bool CompressToGzip(std::string_view in, std::string& out) {
  VL_LOG(VL_TRACE, "utils::CompressToGzip called. ");
  z_stream stream = StreamOver(in);
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY)) {
    VL_LOG(VL_ERROR, "utils::CompressToGzip: deflateInit2 failed: ", MessageOf(stream));
    return false;
  }
  // Made only after a successful init, so every later return frees zlib's state.
  const StreamEnd end(&stream, deflateEnd);
  // The total_in check makes an input that StreamOver cut short a failure, though its stream ended
  // properly.
  const bool whole =
      Pump(stream, deflate, Z_FINISH, out, out.max_size()) == Z_STREAM_END && stream.total_in == in.size();
  if (!whole) VL_LOG(VL_ERROR, "utils::CompressToGzip: deflate failed: ", MessageOf(stream));
  return whole;
}

bool DecompressGzip(std::string_view in, std::string& out, std::size_t limit) {
  VL_LOG(VL_TRACE, "DecompressGzip: started");
  z_stream stream = StreamOver(in);
  if (inflateInit2(&stream, kGzipWindowBits)) {
    VL_LOG(VL_DEBUG, "utils::DecompressGzip : gzip isn't OK, returning");
    return false;
  }
  const StreamEnd end(&stream, inflateEnd);
  out.reserve(out.size() + ExpectedSize(in, limit) + kReadersPadding);
  // Needs the buffer that the reserve has just allocated; a later growth of the string would move
  // the text elsewhere.
  os::PreferLargePages(out.data(), out.capacity());
  const int result = Pump(stream, inflate, Z_NO_FLUSH, out, limit);
  if (result == Z_STREAM_ERROR) {
    VL_LOG(VL_DEBUG, "utils::DecompressGzip : ret is Z_STREAM_ERROR");
  } else if (result != Z_STREAM_END && result != Z_BUF_ERROR) {
    VL_LOG(VL_DEBUG, "utils::DecompressGzip : ret is Z_MEM_ERROR");
  } else {
    VL_LOG(VL_TRACE, "DecompressGzip: ended");
  }
  // Input that breaks off ends in Z_BUF_ERROR, because inflate can make no more progress, and so
  // gives false.
  return result == Z_STREAM_END;
}

}  // namespace vl::utils
