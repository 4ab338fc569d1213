#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "os/controls.h"
#include "support/test_support.h"

namespace bad_input {

/// One reader of outside input, with a data folder of its own. One at a time.
class Target {
 public:
  Target();
  virtual ~Target() = default;

  /// Throws `std::logic_error` when the input did harm that no sanitizer sees.
  void Try(const std::string& input);

 protected:
  static void Require(bool holds, const char* promise);

  const std::string& DataFolder() const { return dataFolder_; }

  /// Runs before each write, on the writing thread. Set it only while nothing writes.
  std::function<void(const std::string& path)> beforeWrite;

 private:
  virtual void Feed(const std::string& input) = 0;
  void RequireNothingOutside() const;

  const test::TempFolder sandbox_;
  const std::string dataFolder_;
  const os::StoppedClocks clocks_;
  const os::WriteFaults writes_;
};

/// "families", "all_fonts", "lookup_maps" or "preferences". Throws `std::invalid_argument` for any other name.
std::unique_ptr<Target> MakeTarget(std::string_view name);

std::unique_ptr<Target> MakeFamiliesTarget();
std::unique_ptr<Target> MakeAllFontsTarget();
std::unique_ptr<Target> MakeLookupMapsTarget();
std::unique_ptr<Target> MakePreferencesTarget();

}  // namespace bad_input
