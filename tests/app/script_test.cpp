#include <cairo.h>
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "app/application.h"
#include "os/controls.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;
using testing::StartsWith;

class Script : public testing::Test {
 protected:
  std::string OutputOf(std::string_view script) {
    std::ostringstream output;
    application_.Play(script, "t.script", output);
    return output.str();
  }

  std::string ErrorOf(std::string_view script) {
    try {
      OutputOf(script);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "no error";
  }

  /// A fingerprint of the screen. With nothing selected the panels look the same whatever the text.
  std::size_t Pixels() {
    OutputOf("select nothing\nscreenshot page.png\n");
    return std::hash<std::string>()(test::Contents(folder_ / "page.png"));
  }

  test::TempFolder folder_;
  Application application_{{.dataFolder = folder_.Path(), .pictureFolder = folder_.Path()}};
};

TEST_F(Script, OnlyPrintWritesAndQuotesHoldBlanksAndHashes) {
  EXPECT_EQ(OutputOf("text \"a #\\\"b\\\"\\rc\"  # comment\n\nselect all\nprint story\nprint size"),
            "a #\"b\"\nc\n12 pt\n");
}

TEST_F(Script, ABadLineIsNamedWithItsNumber) {
  EXPECT_THAT(ErrorOf("\n# note\njump 3"), AllOf(StartsWith("t.script:3: unknown verb \"jump\""), HasSubstr("click")));
  EXPECT_THAT(ErrorOf("click sise"), AllOf(StartsWith("t.script:1: unknown control \"sise\""), HasSubstr(" size, ")));
  const std::pair<const char*, const char*> cases[] = {
      {"set size", "t.script:1: usage: set CONTROL TEXT"},
      {"text \"open", "t.script:1: a quotation mark is missing"},
      {"wait soon", "t.script:1: \"soon\" is not a number"},
      {"key Hyper+Q", "t.script:1: unknown key \"Hyper+Q\""},
      {"text abc\nselect 2 9", "t.script:2: the range must lie within 0 to 3, start first"},
      {"font Nonesuch", "t.script:1: the font \"Nonesuch\" is not installed"},
      {"select nothing\nset size 9", "t.script:2: \"size\" cannot be typed into now"},
  };
  for (const auto& [script, error] : cases) EXPECT_EQ(ErrorOf(script), error);
}

TEST_F(Script, CannotReachBehindAnAlertAndMayEndInsideOne) {
  EXPECT_EQ(OutputOf("select all\nset size abc\nclick size-up\nprint size\nprint state alert"), "12 pt\nenabled\n");
  EXPECT_EQ(OutputOf("print state alert"), "absent\n");
}

TEST_F(Script, AFullDiskIsToldOnceThroughAnAlert) {
  OutputOf("expect cloud-client ready");
  const os::WriteFaults diskFull([](const std::string& path) {
    return path.find("/wendle/") != std::string::npos ? std::make_error_code(std::errc::no_space_on_device)
                                                      : std::error_code();
  });
  // Each of the family's six files fails; the first failure tells.
  EXPECT_EQ(OutputOf("click font-family-arrow\nclick explore-tab\nclick font-list \"Comic Neue\" cloud\n"
                     "click alert-ok\nexpect state alert enabled\nprint alert\nclick alert-ok\nwait 1000\n"
                     "print state alert\nprint cloud-family \"Comic Neue\""),
            "The disk that holds " + folder_.Path() +
                " is full, so fonts and settings cannot be saved. Free some space on it, then start Folvane again.\n"
                "absent\nin progress\n");
}

TEST(ScriptOnAFullDisk, TheCloudClientTellsOnceAndStillListsTheCatalogue) {
  // No file of the cloud client can be written from the start, neither the catalogue nor a font.
  const os::WriteFaults diskFull([](const std::string& path) {
    return path.find("/velloc/") != std::string::npos ? std::make_error_code(std::errc::no_space_on_device)
                                                      : std::error_code();
  });
  const test::TempFolder folder;
  Application application{{.dataFolder = folder.Path(), .pictureFolder = folder.Path()}};
  std::ostringstream output;
  // Each failed write of the fonts would otherwise start the client again, which empties Explore each time. Whether
  // the client was ready before its first write failed is a matter of timing, so only the alert is waited for.
  application.Play(
      "expect state alert enabled\nclick alert-ok\nwait 1000\n"
      "print state alert\nclick font-family-arrow\nclick explore-tab\n"
      "expect-all font-list \"Cantarell | Comic Neue | Fira Code | Lobster Two\"\nwait 2000\n"
      "print count requests catalogue",
      "t.script", output);
  // A catalogue that cannot be stored may be asked for again after a failed read, three times at most; a client
  // started again at each failed write asks without end.
  std::string alert;
  int catalogueRequests = 0;
  std::istringstream(output.str()) >> alert >> catalogueRequests;
  EXPECT_EQ(alert, "absent");
  EXPECT_THAT(catalogueRequests, testing::AllOf(testing::Ge(1), testing::Le(4)));
}

// The start sets the damaged file aside, or the first save what stood at the lock's name, so a later save and the next
// start are quiet. A save that goes on without the lock, which another instance holds for too long, is told as well.
TEST(ScriptOnDamagedPreferences, TheDamageIsToldOnceThroughAnAlert) {
  struct Case {
    const char* name;
    void (*spoil)(const std::string& preferences);
    bool lockHeld;       ///< By another instance, for the whole of the first start.
    const char* before;  ///< What the user does before the alert opens.
    const char* alert;   ///< `{0}` is the preferences file.
    const char* kept;    ///< Where the damage is kept, as `{0}` again, and what it holds; none when nothing is.
    const char* keptBytes;
    const char* warning;  ///< What the standard error says, as `{0}` again.
  };
  constexpr const char* kStar = "click font-family-arrow\nclick font-list Inter star\nkey Escape\nwait 1000\n";
  const Case cases[] = {
      {"a damaged file", [](auto& preferences) { test::WriteFile(preferences, "Folvane preferences, cut"); }, false, "",
       "The preferences file {0} was damaged, so the preferences it held are not in use. It is kept as {0}.damaged, "
       "and new preferences are saved in its place.",
       "{0}.damaged", "Folvane preferences, cut", "warning: {0} is damaged"},
      {"a folder at the lock", [](auto& preferences) { test::WriteFile(preferences + ".lock/kept", "the user's"); },
       false, kStar,
       "What stood at {0}.lock, the lock that keeps two Folvanes from saving their preferences at the same moment, "
       "could not be locked. It is kept as {0}.lock.damaged, and the preferences are saved as before.",
       "{0}.lock.damaged/kept", "the user's", ""},
      {"a lock that another holds", [](auto&) {}, true, kStar,
       "Another Folvane on this data folder held the lock {0}.lock for 5 seconds, so the preferences were saved "
       "without it, and what the other one saves may be lost. Quit it, or end it if it does not respond.",
       nullptr, nullptr, "warning: cannot lock {0}: another instance holds it; going on without"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const test::TempFolder folder;
    const std::string preferences = folder / "Preferences";
    test.spoil(preferences);
    const auto start = [&](std::string_view script) {
      Application application{{.dataFolder = folder.Path(), .offline = true}};
      std::ostringstream output;
      application.Play(script, "t.script", output);
      return output.str();
    };
    testing::internal::CaptureStderr();
    std::optional<os::FileLock> holder;
    if (test.lockHeld) {
      ASSERT_TRUE(holder.emplace(preferences + ".lock").TryLock());
    }
    EXPECT_EQ(start(std::string(test.before) +
                    "expect state alert enabled\nprint alert\nclick alert-ok\n"
                    "click font-family-arrow\nclick sample-large\nkey Escape\nwait 1000\nprint state alert"),
              fmt::format(fmt::runtime(test.alert), preferences) + "\nabsent\n");
    holder.reset();
    EXPECT_EQ(start("wait 500\nprint state alert\nclick font-family-arrow\nprint sample-large"), "absent\non\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_THAT(warnings, HasSubstr(fmt::format(fmt::runtime(test.warning), preferences)));
    if (!test.lockHeld) {
      EXPECT_THAT(warnings, testing::Not(HasSubstr("going on without")));
    }
    if (test.kept) {
      EXPECT_EQ(test::Contents(fmt::format(fmt::runtime(test.kept), preferences)), test.keptBytes);
    }
  }
}

/// Plays `script` in a new application on `folder` and answers what it printed.
std::string PlayIn(const std::string& folder, std::string_view script) {
  Application application{{.dataFolder = folder, .pictureFolder = folder}};
  std::ostringstream output;
  application.Play(script, "t.script", output);
  return output.str();
}

TEST(ScriptOnANewFolder, TheAccountAndThePreferencesReachTheDiskWithTheirNames) {
  const test::TempFolder folder;
  const os::SyncRecord record;
  PlayIn(folder.Path(), "click font-family-arrow\nclick font-list Inter star\nkey Escape");
  // A name that is lost in a power cut would make the next start a new user's, with default preferences.
  const std::vector<std::string> synced = record.Synced();
  for (const char* file : {"Account", "Preferences"}) {
    const auto named = std::ranges::find(synced, folder / file);
    ASSERT_NE(named, synced.end()) << file;
    EXPECT_TRUE(std::find(named, synced.end(), folder.Path() + "/") != synced.end()) << file;
  }
}

TEST(ScriptOnANewFolder, WhatAScriptSkipsEndsWithItsApplication) {
  const auto wallAhead = [] { return os::WallTime() - std::chrono::system_clock::now(); };
  const auto before = wallAhead();
  {
    const test::TempFolder folder;
    Application application{{.dataFolder = folder.Path(), .pictureFolder = folder.Path()}};
    std::ostringstream output;
    application.Play("skip 3000\nskip 86400000", "t.script", output);
    EXPECT_GT(wallAhead() - before, std::chrono::hours(24));
  }
  // Or the next application in this process would take its new files for a day old.
  EXPECT_LT(abs(wallAhead() - before), std::chrono::seconds(1));
}

TEST(ScriptOnAReadOnlyFolder, TheUserIsToldOnceThatNothingCanBeSavedAndWhatToDo) {
  // What the earlier start left in the folder: everything, no catalogue folder, or none of the client's folders. Each
  // stops the cloud client at another place.
  const std::function<void(const std::string&)> leaveOut[] = {
      [](const std::string&) {},
      [](const std::string& data) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data + "/Orvik/velloc")) {
          if (entry.path().filename() == ".1.1.0") {
            ASSERT_FALSE(os::RemoveTree(entry.path()));
            return;
          }
        }
        FAIL() << "no catalogue folder";
      },
      [](const std::string& data) { ASSERT_FALSE(os::RemoveTree(data + "/Orvik/velloc")); },
  };
  for (const auto& change : leaveOut) {
    const test::TempFolder folder;
    PlayIn(folder.Path(), "expect cloud-client ready");
    change(folder.Path());
    // What a read-only mount or a folder of another user refuses, for root as well.
    const os::WriteFaults readOnly(
        [&](const std::string& path) {
          return path.starts_with(folder.Path()) ? std::make_error_code(std::errc::read_only_file_system)
                                                 : std::error_code();
        },
        os::WriteFaults::Reach::kEveryChange);
    // The cloud client fails and tries again, and each of its refused writes, like those of the preferences, tells
    // nobody after the first. Explore says why it has nothing to show, not to try again later.
    EXPECT_EQ(PlayIn(folder.Path(),
                     "expect state alert enabled\nprint alert\nclick alert-ok\nexpect cloud-client failed\n"
                     "click font-family-arrow\nclick explore-tab\nprint font-message\nwait 1000\nprint state alert"),
              "Folvane cannot write to " + folder.Path() +
                  ", so fonts and settings cannot be saved: cloud fonts cannot be browsed or activated, and changes "
                  "to the preferences are lost when Folvane quits. Make the folder writable, or choose another data "
                  "folder, then start Folvane again.\n"
                  "The cloud fonts cannot be stored, because the data folder cannot be written to. Make it writable "
                  "and make room on its disk, or choose another data folder, then start Folvane again.\nabsent\n");
  }
}

TEST(ScriptOnAReadOnlyFolder, AFirstStartOpensTheWindowAndTellsWhyNothingCanBeSaved) {
  const test::TempFolder folder;
  const os::WriteFaults readOnly(
      [&](const std::string& path) {
        return path.starts_with(folder.Path()) ? std::make_error_code(std::errc::read_only_file_system)
                                               : std::error_code();
      },
      os::WriteFaults::Reach::kEveryChange);
  // Not an account that cannot be made, nor a damaged one: the folder is what the user must change.
  EXPECT_EQ(
      PlayIn(folder.Path(), "expect state alert enabled\nprint alert\nclick alert-ok\nwait 1000\nprint state alert"),
      "Folvane cannot write to " + folder.Path() +
          ", so fonts and settings cannot be saved: cloud fonts cannot be browsed or activated, and changes to "
          "the preferences are lost when Folvane quits. Make the folder writable, or choose another data "
          "folder, then start Folvane again.\nabsent\n");
  EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(IsEmpty()));
  // A folder that cannot even be made is no folder to open on, and the start says so.
  EXPECT_THROW(
      {
        try {
          PlayIn(folder / "new", "");
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(std::string(error.what()),
                    "cannot use " + (folder / "new") + " as the data folder: Read-only file system");
          throw;
        }
      },
      std::runtime_error);
}

TEST(ScriptOnAnUnreadableFile, TheUserIsToldOnceWhatCannotBeReadAndThatItIsLeftAsItIs) {
  const test::TempFolder folder;
  PlayIn(folder.Path(), "click font-family-arrow\nclick font-list Inter star\nkey Escape");
  const std::string preferences = folder / "Preferences";
  const std::string before = test::Contents(preferences);
  {
    // What a missing permission refuses, for the superuser too.
    const os::ReadFaults unreadable([&](const std::string& path) {
      return path == preferences || path.ends_with("/wishes") ? std::make_error_code(std::errc::permission_denied)
                                                              : std::error_code();
    });
    // The service's record of the wishes is read first, and the preferences after it tell nobody.
    EXPECT_THAT(
        PlayIn(folder.Path(), "expect state alert enabled\nprint alert\nclick alert-ok\nwait 500\nprint state alert"),
        AllOf(StartsWith("Folvane may not read " + (folder / "Nimbra/users/")),
              testing::EndsWith("/wishes, so it leaves it as it is and goes on without what it holds. Give yourself "
                                "permission to read it, then start Folvane again.\nabsent\n")));
  }
  EXPECT_EQ(test::Contents(preferences), before);
  EXPECT_EQ(PlayIn(folder.Path(), "wait 500\nprint state alert"), "absent\n");
}

TEST(ScriptOnALongPath, TheFilesDeepInsideADataFolderOfAlmostTheLongestPathAreWrittenAndRead) {
  const test::TempFolder folder;
  // Short enough for the folder and the account beside it; the cloud client's files deep inside are longer than a
  // path that the system takes, and are reached from the data folder by their names below it.
  std::string dataFolder = folder.Path();
  // Of one length wherever the temporary folders lie.
  constexpr std::size_t kLength = 4040;
  while (dataFolder.size() + 1 + 200 < kLength) dataFolder += "/" + std::string(200, 'd');
  dataFolder += "/" + std::string(kLength - dataFolder.size() - 1, 'd');
  ASSERT_FALSE(os::CreateDirectories(dataFolder));
  EXPECT_EQ(PlayIn(dataFolder, "expect cloud-client ready\nwait 1000\nprint state alert"), "absent\n");
  EXPECT_EQ(PlayIn(dataFolder, "expect cloud-client ready\nprint state alert"), "absent\n");
}

TEST(ScriptOnALongPath, AFullDiskIsToldInAnAlertThatFitsTheScreenToo) {
  const test::TempFolder folder;
  std::string dataFolder = folder.Path();
  while (dataFolder.size() < 1000) dataFolder += "/" + std::string(200, 'd');
  PlayIn(dataFolder, "expect cloud-client ready");
  const os::WriteFaults diskFull([&](const std::string& path) {
    return path.starts_with(dataFolder) ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
  });
  const std::string output = PlayIn(dataFolder, "expect state alert enabled\nprint alert");
  EXPECT_THAT(output, AllOf(StartsWith("The disk that holds /"), HasSubstr("…"),
                            HasSubstr("dddd is full, so fonts and settings cannot be saved.")));
  EXPECT_LT(output.size(), 300U);
}

TEST_F(Script, AToolTipAppearsAfterAPause) {
  EXPECT_EQ(OutputOf("select all\nhover size\nskip 1000\nprint tip\nkey Escape\nprint tip"), "Font Size\n\n");
}

TEST_F(Script, EveryAttributeThatTheStandInLaysOutChangesThePage) {
  OutputOf("text \"Office AV 1/2\\rQuest 406\"\nfont Inter");
  std::set<std::size_t> pictures{Pixels()};
  for (const char* setting : {"point-size 20",
                              "leading 30",
                              "tracking 0.1",
                              "kerning 0.05",
                              "horizontal-scale 1.2",
                              "vertical-scale 1.3",
                              "baseline-shift 3",
                              "skew 12",
                              "fractions 1",
                              "slashed-zero 1",
                              "stylistic-sets 2",
                              "capital-mode 1",
                              "capital-mode 2",
                              "position 1",
                              "rotation 20",
                              "underline 1",
                              "underline-weight 3",
                              "underline-offset 6",
                              "underline-color Red",
                              "underline-tint 50",
                              "underline-type 2",
                              "underline-gap-color Blue",
                              "underline-gap-tint 30",
                              "strikethrough 1",
                              "strikethrough-weight 2",
                              "strikethrough-type 4",
                              "kenten-kind 1",
                              "kenten-kind 3",
                              "kenten-kind 11",
                              "font-family Missing"}) {
    OutputOf(std::string("attribute ") + setting);
    EXPECT_TRUE(pictures.insert(Pixels()).second) << setting;
  }
}

/// How many pixels of a screenshot have exactly this colour.
std::size_t PixelsOfColour(const std::string& png, std::uint32_t rgb) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
      cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy);
  EXPECT_EQ(cairo_surface_status(picture.get()), CAIRO_STATUS_SUCCESS) << png;
  const int width = cairo_image_surface_get_width(picture.get());
  const int height = cairo_image_surface_get_height(picture.get());
  const int stride = cairo_image_surface_get_stride(picture.get());
  const unsigned char* data = cairo_image_surface_get_data(picture.get());
  std::size_t count = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    count += std::count_if(row, row + width, [&](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == rgb; });
  }
  return count;
}

// The mark of a missing font lies beneath the selection, or the user could not see which text is selected.
TEST_F(Script, SelectedTextInAMissingFontShowsTheSelection) {
  constexpr std::uint32_t kMissingFontMark = 0xFFD0DC;
  const std::string picture = folder_ / "missing.png";
  OutputOf(
      "text \"Missing words\"\nselect 0 7\nattribute font-family Nonesuch\nselect nothing\n"
      "screenshot missing.png");
  const std::size_t unselected = PixelsOfColour(picture, kMissingFontMark);
  EXPECT_GT(unselected, 100U);
  OutputOf("select 0 7\nscreenshot missing.png");
  EXPECT_EQ(PixelsOfColour(picture, kMissingFontMark), 0U);
  OutputOf("select 0 3\nscreenshot missing.png");
  const std::size_t partly = PixelsOfColour(picture, kMissingFontMark);
  EXPECT_GT(partly, 0U);
  EXPECT_LT(partly, unselected);
  // The panel names the font of the selected text, which the mark is about, and of no other.
  EXPECT_EQ(OutputOf("print font-family"), "[Nonesuch]\n");
  EXPECT_EQ(OutputOf("select 8 13\nprint font-family"), "Vollkorn\n");
}

/// The width and height in a PNG's header.
std::pair<std::uint32_t, std::uint32_t> PictureSize(const std::string& png) {
  const auto number = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(png.at(i));
    return value;
  };
  constexpr std::size_t kWidthAt = 16, kHeightAt = 20;
  return {number(kWidthAt), number(kHeightAt)};
}

TEST(ScriptAtAScale, AScreenshotHoldsThatManyTimesThePixelsEachWayOfAWindowSizedInUnits) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    const test::TempFolder folder;
    Application application({.dataFolder = folder.Path(), .scale = scale, .pictureFolder = folder.Path()});
    application.Play("screenshot start.png\nresize 900 601\nscreenshot resized.png");
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(PictureSize(test::Contents(folder / "start.png")), Size(1280 * scale, 800 * scale)) << scale;
    EXPECT_EQ(PictureSize(test::Contents(folder / "resized.png")), Size(900 * scale, std::ceil(601 * scale))) << scale;
  }
}

}  // namespace
