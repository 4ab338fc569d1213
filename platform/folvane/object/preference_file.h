#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "folvane/object/ids.h"

/// The stored preferences: what each persistent implementation wrote.
struct PreferenceFile {
  static constexpr std::int32_t kCurrentFormat = 20;

  /// None when the bytes are damaged.
  static std::optional<PreferenceFile> Parse(const std::string& bytes);
  std::string Serialize() const;

  std::int32_t format = kCurrentFormat;
  std::map<ImplementationID, std::string> records;
};
