#include <gmock/gmock.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/application.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "support/test_support.h"

// Whatever stands in the place of any name of an activated data folder, the start keeps the synced fonts, touches
// nothing outside the folder, tells the user what it set aside, and leaves the next start with nothing more to do.
// The names are those found in the folder, so that a name that the product adds later is tried as well.
namespace {

namespace fs = std::filesystem;

/// Where the fonts that the sync service delivered lie, below the data folder.
constexpr std::string_view kSyncedFonts = "Orvik/Mirrant/plugins/wendle/r";

/// A file's or a folder's kind, size, bytes and time, and those of everything in a folder, by their paths below it.
using Picture = std::map<std::string, std::string>;

Picture PictureOf(const std::string& top) {
  Picture picture;
  const auto describe = [](const fs::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return std::string("gone");
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    if (S_ISREG(status.st_mode)) text += " " + std::to_string(std::hash<std::string>()(test::Contents(path)));
    return text;
  };
  picture[""] = describe(top);
  if (fs::is_directory(fs::symlink_status(top))) {
    for (const auto& entry : fs::recursive_directory_iterator(top))
      picture[fs::relative(entry.path(), top)] = describe(entry.path());
  }
  return picture;
}

/// Every name below `top`, folders and files, by their paths below it.
std::vector<std::string> NamesFound(const std::string& top) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(top)) names.push_back(fs::relative(entry.path(), top));
  std::ranges::sort(names);
  return names;
}

/// Hears of every opening, reading, change and removal of a file or folder, and of everything in a folder.
class Witness {
 public:
  explicit Witness(const std::string& top) : notifications_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    // Found first: the search opens the folders itself.
    std::vector<std::string> watched{top};
    if (fs::is_directory(fs::symlink_status(top))) {
      for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_directory()) watched.push_back(entry.path());
      }
    }
    constexpr std::uint32_t kEverything = IN_ALL_EVENTS | IN_DONT_FOLLOW;
    for (const std::string& folder : watched) inotify_add_watch(notifications_, folder.c_str(), kEverything);
  }
  ~Witness() { close(notifications_); }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;

  /// The names of what was opened, read or changed since it began; "." for a watched folder itself.
  std::vector<std::string> Heard() const {
    alignas(inotify_event) char buffer[16384];
    std::vector<std::string> heard;
    for (ssize_t size; (size = read(notifications_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t offset = 0; offset < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        heard.emplace_back(event->len > 0 ? event->name : ".");
        offset += sizeof(inotify_event) + event->len;
      }
    }
    return heard;
  }

 private:
  int notifications_;
};

/// What the user saw of a start: each alert's text, in order.
struct Start {
  std::vector<std::string> alerts;
};

/// Starts the application on `folder`, waits for the cloud client to settle, and reads and closes every alert.
Start StartOn(const std::string& folder) {
  Application application{{.dataFolder = folder, .pictureFolder = folder}};
  std::ostringstream output;
  // A script made up as it goes: it asks, and the next line depends on the answer.
  enum class Step { kAskClient, kWaitForClient, kAskAlert, kReadAlert, kCloseAlert, kDone } step = Step::kAskClient;
  int polls = 0;
  Start start;
  const auto lastLine = [&] {
    std::string text = output.str();
    if (text.ends_with('\n')) text.pop_back();
    const std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
  };
  constexpr int kLongestWait = 400;  // of 25 ms
  application.Play(
      [&]() -> std::optional<std::string> {
        switch (step) {
          case Step::kAskClient: step = Step::kWaitForClient; return "print cloud-client";
          case Step::kWaitForClient:
            if (lastLine() == "loading" && ++polls < kLongestWait) {
              step = Step::kAskClient;
              return "wait 25";
            }
            step = Step::kAskAlert;
            // What a client's later work sets aside is told after it.
            return "wait 100";
          case Step::kAskAlert: step = Step::kReadAlert; return "print state alert";
          case Step::kReadAlert:
            if (lastLine() != "enabled") return std::nullopt;
            step = Step::kCloseAlert;
            return "print alert";
          case Step::kCloseAlert:
            start.alerts.push_back(lastLine());
            step = Step::kAskAlert;
            return "click alert-ok";
          case Step::kDone: return std::nullopt;
        }
        return std::nullopt;
      },
      "start", output);
  return start;
}

struct Obstacle {
  const char* name;
  /// Whether it stands in the way of a folder too; a folder is one only where a file belongs.
  bool forFolders;
  /// Puts it at `path`, where the original stood; a link leads to `outside`, where the original now lies.
  void (*put)(const std::string& path, const std::string& outside);
  bool unreadable = false;
  /// Whether the names are reached one folder at a time, as on a kernel that cannot resolve a path beneath a folder.
  bool stepByStep = false;
};

void PutLink(const std::string& path, const std::string& outside) {
  fs::rename(path, outside);
  fs::create_symlink(outside, path);
}

const Obstacle kObstacles[] = {
    {"a link out of the folder", true, PutLink},
    {"a link reached step by step", true, PutLink, false, true},
    {"a plain file", true,
     [](const std::string& path, const std::string&) {
       fs::remove_all(path);
       test::WriteFile(path, "in the way\n");
     }},
    {"a folder", false,
     [](const std::string& path, const std::string&) {
       fs::remove_all(path);
       test::WriteFile(path + "/kept", "the user's\n");
     }},
    {"a pipe", true,
     [](const std::string& path, const std::string&) {
       fs::remove_all(path);
       ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
     }},
    {"no read permission", true, [](const std::string&, const std::string&) {}, true},
};

/// The data folder after the activation scenario, made once for every case of one obstacle.
class Activated : public testing::TestWithParam<Obstacle> {
 protected:
  static void SetUpTestSuite() {
    pristine_.emplace();
    const std::string script = test::Contents(ACTIVATE_SCRIPT);
    Application application{{.dataFolder = pristine_->Path() + "/data", .pictureFolder = pristine_->Path()}};
    std::ostringstream output;
    application.Play(script, ACTIVATE_SCRIPT, output);
  }
  static void TearDownTestSuite() { pristine_.reset(); }

  static std::string Pristine() { return pristine_->Path() + "/data"; }

  /// The synced fonts' names and bytes.
  static Picture SyncedFonts(const std::string& data) {
    Picture fonts;
    const std::string folder = data + "/" + std::string(kSyncedFonts);
    if (!fs::is_directory(fs::symlink_status(folder))) return fonts;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && !entry.is_symlink())
        fonts[entry.path().filename()] = std::to_string(std::hash<std::string>()(test::Contents(entry.path())));
    }
    return fonts;
  }

  /// The names set aside below `data`.
  static std::set<std::string> SetAside(const std::string& data) {
    std::set<std::string> found;
    for (const std::string& name : NamesFound(data)) {
      if (name.find(".damaged") != std::string::npos) found.insert(data + "/" + name);
    }
    return found;
  }

  static std::optional<test::TempFolder> pristine_;
};

std::optional<test::TempFolder> Activated::pristine_;

TEST_P(Activated, AtEveryNameTheSyncedFontsStayNothingOutsideIsTouchedAndWhatIsSetAsideIsTold) {
  const Obstacle& obstacle = GetParam();
  const std::vector<std::string> names = NamesFound(Pristine());
  const Picture synced = SyncedFonts(Pristine());
  ASSERT_EQ(synced.size(), 6U) << "the activation scenario synced another number of fonts";
  ASSERT_GE(names.size(), 30U);
  int cases = 0;

  const test::TempFolder folder;
  // Every case starts on the same path, so that nothing that the folder records of its own place differs.
  const std::string data = folder / "data";
  const std::string outside = folder / "outside";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    if (!obstacle.forFolders && fs::is_directory(fs::symlink_status(Pristine() + "/" + name))) continue;
    ++cases;
    fs::remove_all(data);
    fs::remove_all(outside);
    fs::copy(Pristine(), data, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string path = data + "/" + name;
    obstacle.put(path, outside);
    if (testing::Test::HasFatalFailure()) return;

    const Picture outsideBefore = fs::exists(fs::symlink_status(outside)) ? PictureOf(outside) : Picture();
    std::optional<Witness> witness;
    if (!outsideBefore.empty()) witness.emplace(outside);
    std::optional<os::StepByStepResolution> stepByStep;
    if (obstacle.stepByStep) stepByStep.emplace();
    Start first;
    {
      std::optional<os::ReadFaults> unreadable;
      if (obstacle.unreadable) {
        unreadable.emplace([path](const std::string& read) {
          return read == path || read.starts_with(path + "/") ? std::make_error_code(std::errc::permission_denied)
                                                              : std::error_code();
        });
      }
      first = StartOn(data);
    }
    if (witness) {
      EXPECT_THAT(witness->Heard(), testing::IsEmpty()) << "what the link leads to was opened, read or changed";
      EXPECT_EQ(PictureOf(outside), outsideBefore);
    }
    const Picture kept = SyncedFonts(data);
    for (const auto& [font, bytes] : synced) {
      // A plain file in a font's own place is a font as far as anyone can tell.
      if (!(obstacle.name == std::string_view("a plain file") && name == std::string(kSyncedFonts) + "/" + font)) {
        EXPECT_EQ(kept.contains(font) ? kept.at(font) : "missing", bytes) << font;
      }
    }
    const std::set<std::string> asides = SetAside(data);
    if (!asides.empty()) {
      const bool told = std::ranges::any_of(first.alerts, [&](const std::string& alert) {
        return std::ranges::any_of(asides, [&](const std::string& aside) {
          const std::string tail = aside.substr(aside.size() - std::min<std::size_t>(aside.size(), 40));
          return alert.find(tail) != std::string::npos;
        });
      });
      EXPECT_TRUE(told) << "set aside without a word: " << *asides.begin();
    }

    // What is left is the user's to look at or remove; the next start finds nothing more to set aside or tell.
    const Start next = StartOn(data);
    EXPECT_EQ(SetAside(data), asides);
    // Only a damaged account is told at every start until the user mends it.
    if (name == "Account") {
      for (const std::string& alert : next.alerts)
        EXPECT_THAT(first.alerts, testing::Contains(alert)) << "a new alert at the next start";
    } else {
      EXPECT_THAT(next.alerts, testing::IsEmpty()) << "told again at the next start";
    }
    EXPECT_EQ(SyncedFonts(data).size(), 6U);
  }
  std::cout << names.size() << " names, " << cases << " cases of " << obstacle.name << "\n";
}

INSTANTIATE_TEST_SUITE_P(Obstacles, Activated, testing::ValuesIn(kObstacles),
                         [](const testing::TestParamInfo<Obstacle>& tried) {
                           std::string name = tried.param.name;
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

}  // namespace
