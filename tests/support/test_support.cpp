#include "support/test_support.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <latch>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "os/file_system.h"
#include "os/process.h"

namespace test {
namespace {

// The tests see the pinned fonts, run by CTest or by hand: a program run with no configuration of its own is given
// them, as CTest gives them. Fontconfig looks for a relative configuration file among its own folders, not in the
// working folder, and would then find no fonts at all, so one named from the build's root is made absolute.
[[maybe_unused]] const bool kFontsConfigurationIsPinned = [] {
  const char* file = std::getenv("FONTCONFIG_FILE");
  if (!file || !*file) {
    setenv("FONTCONFIG_FILE", TEST_FONTS_CONF, /*overwrite=*/1);
  } else if (*file != '/' && *file != '~' && std::filesystem::exists(file)) {
    setenv("FONTCONFIG_FILE", std::filesystem::absolute(file).c_str(), /*overwrite=*/1);
  }
  return true;
}();

}  // namespace

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / ("charpanel-test-" + os::NewGuid())) {
  if (const auto error = os::CreateDirectories(path_)) throw std::system_error(error, path_);
}

TempFolder::~TempFolder() { os::RemoveTree(path_); }

int AsUserBoundByRights(const std::string& folder, const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  std::filesystem::path top(folder);
  if (chown(top.c_str(), kNobody, kNobody) != 0) throw std::system_error(errno, std::generic_category(), folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    if (lchown(entry.path().c_str(), kNobody, kNobody) != 0)
      throw std::system_error(errno, std::generic_category(), entry.path());
  }
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    const gid_t groups[] = {kNobody};
    if (setgroups(1, groups) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(126);
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) throw std::system_error(errno, std::generic_category(), "waitpid");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  constexpr std::chrono::milliseconds kPollInterval{2};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

void OnTwoThreadsAtOnce(const std::function<void(int thread)>& call, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    std::latch start(2);
    const std::jthread other([&] {
      start.arrive_and_wait();
      call(1);
    });
    start.arrive_and_wait();
    call(0);
  }
}

std::string Contents(const std::string& path) {
  // The largest fixture is a font; a test never reads more.
  constexpr std::uint64_t kLargestFixture = std::uint64_t{1} << 30;
  auto bytes = os::ReadFile(path, kLargestFixture);
  if (!bytes) throw std::runtime_error("cannot read " + path);
  return *std::move(bytes);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (const auto error = os::WriteFileAtomically(path, bytes)) throw std::system_error(error, path);
}

std::string BuiltFile(std::string_view name) {
  return std::filesystem::path(os::ModulePath(reinterpret_cast<const void*>(&os::ProcessId))).replace_filename(name);
}

}  // namespace test

// HarfBuzz comes without ThreadSanitizer's instrumentation, so the tool sees none of its atomics, only the string
// functions that it calls: the list of languages that it shares between threads, published by a compare-and-swap,
// would pass for a race. Calls from that library are set aside, in every program that runs these tests.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libharfbuzz.so\n"; }
