#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

/// Writes one line from its fragments: `VL_LOG(VL_INFO, "Read ", count, " fonts")`. They are evaluated only when the
/// level is enabled. The component is the `kLogComponent` in scope.
#define VL_LOG(level, ...) VL_LOG_AS(kLogComponent, level, __VA_ARGS__)
#define VL_LOG_AS(component, level, ...) \
  (::vl::IsLogLevelEnabled(level) ? ::vl::VLLogger::WriteLine(level, component, {__VA_ARGS__}) : void())

namespace vl {

/// DEBUG ranks above INFO. No threshold lets TEST through.
enum VLLogLevel : std::int32_t { VL_NONE, VL_TEST, VL_TRACE, VL_INFO, VL_DEBUG, VL_WARN, VL_ERROR };

/// The library's own log. Any thread; its lock is the innermost of all.
class VLLogger {
 public:
  /// A text, or a number in decimal. A bool is 0 or 1, an enumerator its value.
  struct Fragment {
    Fragment(const char* text) : value(std::string_view(text)) {}
    Fragment(std::string_view text) : value(text) {}
    Fragment(const std::string& text) : value(std::string_view(text)) {}
    Fragment(std::signed_integral auto number) : value(std::int64_t{number}) {}
    Fragment(std::unsigned_integral auto number) : value(std::uint64_t{number}) {}
    template <class Enum>
    requires std::is_enum_v<Enum> Fragment(Enum code) : value(static_cast<std::int64_t>(code)) {}

    std::variant<std::string_view, std::int64_t, std::uint64_t> value;
  };

  /// Goes to the standard output while no log file is open.
  static void WriteLine(VLLogLevel level, std::string_view component, std::initializer_list<Fragment> message);
};

bool IsLogLevelEnabled(VLLogLevel level);

/// Turns the log off, unless the folder holds "vl.trace". Then a new log file is started there, with the level that
/// the first line of "vl.trace" names, or else `level`. Either way only the four newest old logs are kept.
/// Does nothing while a log file is open.
void InitLogger(VLLogLevel level, std::string folder);

/// Closes the file; the threshold stays.
void CloseLogger();

/// What a log line shows in place of a secret.
std::string_view Masked(std::string_view secret);

enum class TimestampForm { kLine, kFileName };
std::string GetLocalTimestamp(TimestampForm form);
std::string GetThreadIdString();
std::string GetProcessIdString();

}  // namespace vl
