// The plug-in's classes as a whole: the host gets each once, and the application has a use for each.

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <set>

#include "app/application.h"
#include "folvane/object/boss.h"
#include "plugin/implementation_ids.h"
#include "support/test_support.h"

namespace {

/// These open what the tour does not.
constexpr std::string_view kOtherWindows = R"(
  select all
  menu "Character Formats..."
  key Escape
  menu "Character Style..."
  key Escape
  menu "Find Format..."
  key Escape
  menu "Strikethrough Options..."
  key Escape
  click strip-font-style-arrow
  screenshot styles.png
  key Escape
  select frame
  click opentype-icon
  key Escape
  menu "View/Touch Panel"
  menu "View/Properties"
)";

constexpr std::string_view kJapaneseWindows = R"(
  select all
  click font-family-arrow
  key Escape
  menu "文字形式..."
  key Escape Ctrl+Alt+K Escape Ctrl+Alt+W Escape Ctrl+Alt+H Escape
  key Ctrl+Alt+R Escape Ctrl+Alt+G Escape Ctrl+Alt+M Escape
)";

/// Notes the classes of every boss that is made while it lives.
class Census {
 public:
  Census() {
    object_model::WatchCreation([this](Boss& boss) {
      for (const BossEntry& entry : boss.Entries()) seen_.insert(entry.implementation);
    });
  }
  ~Census() { object_model::WatchCreation({}); }

  std::vector<std::string> Unseen() const {
    std::vector<std::string> ids;
    for (const Registration& record : object_model::Registrations()) {
      if (!seen_.contains(record.id)) ids.push_back(fmt::format("{:#x}", ToNumber(record.id)));
    }
    return ids;
  }

 private:
  std::set<ImplementationID> seen_;
};

TEST(Records, TheHostReceivesEachClassOnce) {
  const test::TempFolder folder;
  const Application application({.dataFolder = folder.Path()});
  std::set<ImplementationID> ids;
  int hooks = 0;
  for (const Registration& record : object_model::Registrations()) {
    EXPECT_TRUE(ids.insert(record.id).second) << fmt::format("{:#x}", ToNumber(record.id));
    hooks += record.functions.readWrite != nullptr ? 1 : 0;
  }
  EXPECT_EQ(ids.size(), 242U);
  EXPECT_EQ(hooks, 30);
}

TEST(Records, EachClassSitsOnABossThatTheApplicationBuilds) {
  const test::TempFolder folder;
  ApplicationOptions options{.dataFolder = folder.Path(), .pictureFolder = folder.Path()};
  const Census census;
  {
    Application application(options);
    application.Play(test::Contents(TOUR_SCRIPT), TOUR_SCRIPT);
    application.Play(kOtherWindows);
  }
  options.locale = {KvLocaleId::FeatureSet::kCJK, KvLocaleId::Language::kJapanese};
  options.alternateLayout = true;
  Application application(options);
  application.Play(kJapaneseWindows);

  // That one is only a base class.
  EXPECT_THAT(census.Unseen(), testing::ElementsAre(fmt::format("{:#x}", ToNumber(kCharHangObserverImpl))));
}

}  // namespace
