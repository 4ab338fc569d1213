#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace test {

/// A new, empty folder that goes away with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

/// Polls until `condition` holds, in real time. False when it never did.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition,
                              std::chrono::milliseconds limit = std::chrono::seconds(30));

/// Calls `call` on two threads at once, round after round, so that ThreadSanitizer sees every access that no lock
/// orders. `call` is told which of the two threads runs it, 0 or 1.
void OnTwoThreadsAtOnce(const std::function<void(int thread)>& call, int rounds = 20);

/// The file's bytes. Throws when it cannot be read, which fails the test.
std::string Contents(const std::string& path);

/// Creates the file and the folders above it. Throws when that fails.
void WriteFile(const std::string& path, std::string_view bytes);

/// Runs `body` as a user whom the rights of files bind, and answers what it answered: in a child process as "nobody"
/// when this process is the superuser, which no rights bind, and then with `folder` handed to that user first; in
/// this process otherwise. `body` must not use the test framework's checks, which the child could not report.
int AsUserBoundByRights(const std::string& folder, const std::function<int()>& body);

/// The path of a program or library at the top of the build folder.
std::string BuiltFile(std::string_view name);

// Real font files from the project's packages.
inline const std::string kTrueTypeFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const std::string kCffFontFile = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";

}  // namespace test
