// The plug-in's classes as a whole: the host gets each once, and the application has a use for each.

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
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

/// Where an implementation sits: a boss, as its class and its entries, and the interface that it answers there.
struct Place {
  ClassID boss;
  std::vector<BossEntry> entries;
  KvIID iid;
};

/// Notes the classes of every boss that is made while it lives, and one place of each.
class Census {
 public:
  Census() {
    object_model::WatchCreation([this](Boss& boss) {
      for (const BossEntry& entry : boss.Entries()) {
        if (!places_.contains(entry.implementation))
          places_.emplace(entry.implementation,
                          Place{boss.GetClass(), {boss.Entries().begin(), boss.Entries().end()}, entry.iid});
      }
    });
  }
  ~Census() { object_model::WatchCreation({}); }

  std::vector<std::string> Unseen() const {
    std::vector<std::string> ids;
    for (const Registration& record : object_model::Registrations()) {
      if (!places_.contains(record.id)) ids.push_back(fmt::format("{:#x}", ToNumber(record.id)));
    }
    return ids;
  }

  const std::map<ImplementationID, Place>& Places() const { return places_; }

 private:
  std::map<ImplementationID, Place> places_;
};

bool IsPlugInClass(ImplementationID id) {
  const auto registrations = object_model::Registrations();
  return std::ranges::find(registrations, id, &Registration::id) != registrations.end();
}

TEST(Records, TheHostReceivesEachClassOnce) {
  const test::TempFolder folder;
  const Application application({.dataFolder = folder.Path()});
  std::set<ImplementationID> ids;
  int hooks = 0;
  for (const Registration& record : object_model::Registrations()) {
    EXPECT_TRUE(ids.insert(record.id).second) << fmt::format("{:#x}", ToNumber(record.id));
    EXPECT_TRUE(record.functions.create && record.functions.destroy && record.functions.size() > 0);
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

  // Many bosses of the application live to its end, and an implementation is made only when it is first asked for.
  // So each class is made once more on a boss of its own, and goes with it; the leak check sees what it keeps.
  const auto makeAndRelease = [](ImplementationID id, const Place& place) {
    const std::size_t bosses = Boss::LiveCount();
    {
      const Ref boss = CreateBoss(place.boss, place.entries);
      ASSERT_TRUE(boss);
      EXPECT_TRUE(boss->QueryInterface(place.iid)) << fmt::format("{:#x} is not made", ToNumber(id));
    }
    EXPECT_EQ(Boss::LiveCount(), bosses) << fmt::format("{:#x} keeps a boss alive", ToNumber(id));
  };
  for (const auto& [id, place] : census.Places()) {
    if (IsPlugInClass(id)) makeAndRelease(id, place);
  }
  // The base class takes the place of one of its kinds.
  Place base = census.Places().at(kCharHangBaselineObserverImpl);
  base.entries.push_back({base.iid, kCharHangObserverImpl});
  makeAndRelease(kCharHangObserverImpl, base);
}

}  // namespace
