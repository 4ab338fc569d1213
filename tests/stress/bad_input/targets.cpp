#include "targets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "os/file_system.h"

namespace bad_input {
namespace {

namespace fs = std::filesystem;

/// Deep enough that a path which climbs out of the data folder still ends inside the sandbox.
constexpr std::string_view kDataFolderInSandbox = "1/2/3/4/5/6/data";

/// It ends the process because the writer may be a thread that drops what is thrown.
void AbortUnlessInside(const std::string& folder, const std::string& path) {
  if (fs::path(path).lexically_normal().string().starts_with(folder + "/")) return;
  std::fprintf(stderr, "a write outside the data folder: %s\n", path.c_str());
  std::abort();
}

}  // namespace

Target::Target()
    : dataFolder_(sandbox_ / kDataFolderInSandbox), clocks_(std::chrono::seconds(1)), writes_([this](const auto& path) {
        AbortUnlessInside(dataFolder_, path);
        if (beforeWrite) beforeWrite(path);
        return std::error_code();
      }) {
  fs::create_directories(dataFolder_);
  os::SetDataFolder(dataFolder_);
}

void Target::Try(const std::string& input) {
  Feed(input);
  RequireNothingOutside();
}

void Target::Require(bool holds, const char* promise) {
  if (!holds) throw std::logic_error(std::string("not so: ") + promise);
}

void Target::RequireNothingOutside() const {
  for (fs::path inner = dataFolder_; inner != sandbox_.Path(); inner = inner.parent_path()) {
    Require(os::ListDirectory(inner.parent_path()) == std::vector{inner.filename().string()},
            "nothing outside the data folder is touched");
  }
}

std::unique_ptr<Target> MakeTarget(std::string_view name) {
  if (name == "families") return MakeFamiliesTarget();
  if (name == "all_fonts") return MakeAllFontsTarget();
  if (name == "lookup_maps") return MakeLookupMapsTarget();
  if (name == "preferences") return MakePreferencesTarget();
  throw std::invalid_argument("there is no target \"" + std::string(name) + "\"");
}

}  // namespace bad_input
