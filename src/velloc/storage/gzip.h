#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The gzip layer of the catalogue. Both append to `out`, also when they fail half way.
namespace vl::utils {

inline constexpr std::size_t kDecompressionLimit = std::size_t{512} << 20;

bool CompressToGzip(std::string_view in, std::string& out);

/// Reads the first member. False for anything but whole gzip data, and for more than `limit` bytes of output.
bool DecompressGzip(std::string_view in, std::string& out, std::size_t limit = kDecompressionLimit);

}  // namespace vl::utils
