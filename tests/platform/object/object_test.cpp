/*
 * Exercises the object model from the outside: bosses built from a table, observers, undoable
 * commands, preferences on disk, streams, record merging, timers, strings and analytics. The IDs
 * and the boss table come first, because the small implementations below are reached only through
 * them. Preferences are tested in two ways. Through a HostSession, `Start` comes before the
 * reading, and the end of its scope comes before the file or the warnings are checked. Through
 * Instance, two stores share one folder, and the order in which they are reset decides who saves
 * last.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "folvane/cloud/browser.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/boss.h"
#include "folvane/object/command.h"
#include "folvane/object/data.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/record_merge.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"
#include "folvane/object/translation.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

constexpr ClassID kThingBoss = NamedID("ThingBoss");
constexpr ClassID kAppendCmd = NamedID("AppendCmd");
constexpr ClassID kChanged = NamedID("Changed");
constexpr KvIID kProtocol = NamedID("Protocol");
constexpr ImplementationID kListenerImpl = NamedID("Listener");
constexpr ImplementationID kAppendCommandImpl = NamedID("AppendCommand");
constexpr ImplementationID kStoredNumberImpl = NamedID("StoredNumber");
constexpr ImplementationID kSecondStoredNumberImpl = NamedID("SecondStoredNumber");
constexpr KvIID kSecondNumberIID = NamedID("SecondNumber");

// The second entry adds IIntData to the boss that the first one defines. The session preferences
// boss gets the same interface twice, so the second number can only be reached by asking for
// kSecondNumberIID.
const BossTable kBosses{
    {.id = kThingBoss, .with = {{ISubject::kIID, kCSubjectImpl}, {IObserver::kIID, kListenerImpl}}},
    {.addTo = kThingBoss, .with = {{IIntData::kIID, kIntDataImpl}}},
    {.id = kAppendCmd, .with = {{ICommand::kIID, kAppendCommandImpl}, {IStringData::kIID, kStringDataImpl}}},
    {.addTo = kSessionPreferencesBoss,
     .with = {{IIntData::kIID, kStoredNumberImpl}, {kSecondNumberIID, kSecondStoredNumberImpl}}},
};

// The two languages place the parameters in opposite orders: "a" and "b" give "b before a" in the
// first and "a の前に b" in the second.
const StringTable kStrings{{"kSwap", "^2 before ^1", "^1 の前に ^2"}};

// An observer that leaves a trace of its own creation: its constructor sets the number on its own
// boss to 7, so a test can tell by that number whether the implementation exists yet.
class Listener final : public CObserver {
 public:
  explicit Listener(IKvUnknown* boss) : CObserver(boss) { SetData<IIntData>(this, 7); }
  using CObserver::Observe;
  // An empty std::function throws when called, so `onUpdate` must be set before a broadcast can
  // reach this listener.
  void Update(const Notification&) override { onUpdate(); }
  std::function<void()> onUpdate;
};
HOST_IMPLEMENTATION(Listener);

// What the append commands edit. It is global because the commands are created by class ID and get
// no handle to the test. It outlives a test, so the test that uses it clears it first.
std::string document;

class AppendCommand final : public Command {
 public:
  using Command::Command;
  void Do() override { document += GetData<IStringData>(this).Utf8(); }
  bool CanUndo() const override { return true; }
  // Takes back one byte, whatever `Do` appended. The two only match while the command's string is
  // a single ASCII letter.
  void Undo() override { document.pop_back(); }
};
HOST_IMPLEMENTATION(AppendCommand);

// A number that is saved with its boss. It starts at -1, a value the tests never expect from a
// successful load, so reading -1 shows that the defaults are in use.
class StoredNumber final : public CKvUnknown<IIntData> {
 public:
  using CKvUnknown::CKvUnknown;
  std::int32_t Get() const override { return value_; }
  void Set(std::int32_t value) override {
    // Called before the assignment, while the old value is still in place.
    PreDirty(*this);
    value_ = value;
  }
  // Serves both directions: a reading stream fills `value_`, a writing one takes it.
  void ReadWrite(IKvStream& stream) { stream.XferInt32(value_); }

 private:
  std::int32_t value_ = -1;
};
HOST_PERSISTENT_IMPLEMENTATION(StoredNumber);
using SecondStoredNumber = StoredNumber;
// The alias gives the one class a second name to register under, so the boss can hold two numbers
// whose records are stored and merged apart.
HOST_PERSISTENT_IMPLEMENTATION(SecondStoredNumber);

// Processes one command that appends `letter`, which has to be a single ASCII character for undo
// to match.
void Append(const char* letter, ICommand::Undoability undoability = ICommand::Undoability::kOwnStep) {
  CmdUtils::Process<IStringData>(kAppendCmd, [&](IStringData& data) {
    data.Set(letter);
    // The string and the command sit on the same boss, so the command can be reached from its
    // data. Its undoability has to be set here, before it is processed.
    Query<ICommand>(data)->SetUndoability(undoability);
  });
}

TEST(Boss, CreatesImplementationsOnFirstUseAndDiesWithItsLastReference) {
  Ref number = CreateObject<IIntData>(kThingBoss);
  const WeakRef weak = number;
  // Still 0: creating the boss for its number has not created the listener, whose constructor
  // would have made this 7.
  EXPECT_EQ(number->Get(), 0);
  Ref observer = Query<IObserver>(number);
  EXPECT_EQ(number->Get(), 7);
  // No entry in the table gives this boss an IRealData, so the query comes back empty instead of
  // failing.
  EXPECT_FALSE(Query<IRealData>(number));

  number = nullptr;
  // `observer` refers to another interface of the same boss, and that alone keeps the whole boss
  // alive.
  EXPECT_TRUE(weak.Lock());
  observer = nullptr;
  EXPECT_FALSE(weak.Lock());
  EXPECT_EQ(Boss::LiveCount(), 0U);
}

TEST(Subject, SkipsObserversThatWereDetachedOrDestroyedDuringTheBroadcast) {
  const Ref subject = CreateBoss(kThingBoss);
  std::vector<int> heard;
  std::vector<Ref<Listener>> listeners;
  for (int i = 0; i < 4; ++i) {
    // The vector holds the reference that keeps a listener's boss alive, so setting an element to
    // null destroys that listener.
    listeners.push_back(CreateObject<Listener>(kThingBoss));
    listeners[i]->onUpdate = [&heard, i] { heard.push_back(i); };
    listeners[i]->Observe(subject, kProtocol);
  }
  // Replaces the first listener's callback, so 0 is never recorded. It attached first and has to
  // be told first: from within the broadcast it detaches listener 1 and destroys listener 2, and
  // only 3 is left to hear it.
  listeners[0]->onUpdate = [&] {
    listeners[1]->AutoDetach();
    listeners[2] = nullptr;
  };
  // Nobody observes this protocol. Had it reached the listeners, 3 would be heard in both
  // broadcasts and the list would be 3, 3.
  Broadcast(subject, kChanged, NamedID("Another protocol"));
  Broadcast(subject, kChanged, kProtocol);
  EXPECT_THAT(heard, ElementsAre(3));
}

TEST(Commands, SequencesAreOneStepAndAbortUndoesOnlyTheirOwnPart) {
  const test::TempFolder folder;
  const HostSession session(folder.Path());
  document.clear();
  const Ref history = QuerySession<IUndoHistory>();
  Append("a");
  // Without a step of its own, "b" joins the step of "a", so one undo later takes back both.
  Append("b", ICommand::Undoability::kNoOwnStep);
  {
    const CmdUtils::SequenceContext outer("Outer");
    Append("c");
    CmdUtils::SequenceContext inner("Inner");
    Append("x");
    // Takes back only "x": the document goes from "abcx" to "abc", and the outer sequence carries
    // on with "d".
    inner.Abort();
    Append("d");
    // Undo is refused while a sequence is open, and the document stays as it is.
    EXPECT_FALSE(history->Undo());
  }
  { const CmdUtils::SequenceContext empty("Empty"); }
  EXPECT_EQ(document, "abcd");
  // Two steps: the unnamed one holds "a" and "b", "Outer" holds "c" and "d". The aborted sequence
  // and the empty one left none.
  EXPECT_THAT(history->GetUndoStepNames(), ElementsAre("", "Outer"));

  history->Undo();
  EXPECT_EQ(document, "ab");
  // The second undo empties the document, and the redo brings "a" and "b" back together, as one
  // step.
  history->Undo();
  history->Redo();
  EXPECT_EQ(document, "ab");
  Append("e");
  // "Outer" was still waiting to be redone until "e" was appended. A new command drops what could
  // be redone.
  EXPECT_FALSE(history->Redo());
}

/// Sets an environment variable, or unsets it for none, and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string at once, because the pointer from getenv may no longer hold once setenv
    // or unsetenv has run.
    if (const char* before = std::getenv(name)) before_ = before;
    Set(value);
  }
  ~ScopedEnvironment() { Set(before_); }
  // A copy would put the old value back a second time, possibly over a later setting.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const {
    value ? setenv(name_, value->c_str(), 1) : unsetenv(name_);
  }

  // Only the pointer is kept, so the name has to outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> before_;
};

TEST(Browser, ALinkWithoutAnAddressOpensTheHostsOwnPageAndOneWithAnAddressOpensThat) {
  const test::TempFolder folder;
  const std::string opened = folder / "opened";
  test::WriteFile(folder / "browser", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
  std::filesystem::permissions(folder / "browser", std::filesystem::perms::owner_all);
  const ScopedEnvironment browser("BROWSER", folder / "browser");
  const ScopedEnvironment fontPages("FOLVANE_FONT_PAGE_URL", std::nullopt);
  const ScopedEnvironment help("FOLVANE_HELP_URL", "https://help.example");

  // The space is deliberate: it has to appear as %20 in the file address, while the folder on disk
  // keeps the plain space.
  const std::string data = folder / "my data";
  const HostSession session(data);
  const Ref pages = UtilsBoss::QueryUtils<IBrowserUtils>();
  pages->OpenPage(IBrowserUtils::Site::kFontPages, "comic-neue");
  // The browser runs as a process of its own, so the test polls for its result. Waiting here
  // before opening the second page also fixes the order of the two lines.
  ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(opened); }));
  pages->OpenPage(IBrowserUtils::Site::kHelp, "/go/type_1");
  // The file exists since the first page, so this time the line count shows that the second has
  // arrived.
  ASSERT_TRUE(test::Eventually([&] { return std::ranges::count(test::Contents(opened), '\n') == 2; }));

  EXPECT_EQ(test::Contents(opened),
            "file://" + folder / "my%20data/Pages/fonts.html#comic-neue\nhttps://help.example/go/type_1\n");
  // The page is written into the data folder and names the variable that would have given an
  // address.
  EXPECT_THAT(test::Contents(data + "/Pages/fonts.html"),
              testing::AllOf(testing::HasSubstr("Explore"), testing::HasSubstr("FOLVANE_FONT_PAGE_URL")));
}

TEST(Preferences, SurviveARestartAndADamagedFileGivesDefaultsAndOneWarning) {
  const test::TempFolder folder;
  // One run of the host: starts it, stores a number if one is given, and returns the number it
  // then has. The session ends on return, so the next call sees only what reached the disk.
  const auto restart = [&](std::optional<int> store = {}) {
    HostSession session(folder.Path());
    session.Start();
    if (store) SetData<IIntData>(GetSessionPreferences(), *store);
    return GetData<IIntData>(GetSessionPreferences());
  };
  restart(42);
  EXPECT_EQ(restart(), 42);

  std::string bytes = test::Contents(folder / "Preferences");
  // One flipped bit in the last byte is enough for the file to count as damaged.
  bytes.back() ^= 1;
  test::WriteFile(folder / "Preferences", bytes);
  testing::internal::CaptureStderr();
  EXPECT_EQ(restart(), -1);
  // The second start gives the defaults again but no second warning, since the damaged file no
  // longer stands in its place.
  EXPECT_EQ(restart(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: " + folder / "Preferences" + " is damaged; using the default preferences\n");
}

TEST(Preferences, AFileThatCannotBeReadIsNeitherSetAsideNorSavedOver) {
  const test::TempFolder folder;
  const std::string path = folder / "Preferences";
  test::WriteFile(path, "the user's");
  testing::internal::CaptureStderr();
  {
    // What a missing permission refuses, for the superuser too.
    const os::ReadFaults unreadable([&](const std::string& read) {
      // An empty error code lets the read go ahead, so only the preferences file is affected.
      return read == path ? std::make_error_code(std::errc::permission_denied) : std::error_code();
    });
    // Declared after the read fault and therefore destroyed before it, so the save at the end of
    // the session still meets the fault.
    HostSession session(folder.Path());
    session.Start();
    EXPECT_EQ(GetData<IIntData>(GetSessionPreferences()), -1);
    // A change gives the session a reason to save. Without it, an untouched file would prove
    // nothing.
    SetData<IIntData>(GetSessionPreferences(), 42);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: cannot read " + path + "; using the default preferences, which will not be saved\n");
  EXPECT_EQ(test::Contents(path), "the user's") << "it was saved over";
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

// A link leads out of the data folder, so it is set aside as anything else in the place of the file, and what it
// leads to is neither read nor written.
TEST(Preferences, ALinkInTheirPlaceIsSetAsideAndWhatItLeadsToIsLeftAlone) {
  const test::TempFolder folder;
  const std::string path = folder / "Preferences";
  const std::string outside = folder / "outside";
  test::WriteFile(outside, "the user's");
  std::filesystem::create_symlink(outside, path);
  testing::internal::CaptureStderr();
  {
    HostSession session(folder.Path());
    session.Start();
    EXPECT_EQ(GetData<IIntData>(GetSessionPreferences()), -1);
    // This change would end up in `outside` if the save still went through the link.
    SetData<IIntData>(GetSessionPreferences(), 42);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::Contents(outside), "the user's");
  EXPECT_TRUE(std::filesystem::is_symlink(path + ".damaged"));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}

/// One instance of the host on a data folder that others share: a preferences boss and a store of its own.
struct Instance {
  // Builds the store on the boss in `preferences`. That member is declared first, so it exists by
  // then and also outlives the store.
  explicit Instance(const std::string& path) : store(std::in_place, preferences, path) {}
  // Sets both numbers and then tells the store that there is something to save. A value equal to
  // the one read before does not count as a change of this instance when it is merged.
  void Set(std::int32_t first, std::int32_t second) {
    SetData<IIntData>(preferences, first);
    SetData<IIntData>(preferences, second, kSecondNumberIID);
    store->NoteChange();
  }
  std::pair<std::int32_t, std::int32_t> Numbers() const {
    return {GetData<IIntData>(preferences), GetData<IIntData>(preferences, kSecondNumberIID)};
  }

  using FontMenuChange = void (*)(FontMenuValues& values, std::set<FavoriteFont>& favorites);
  // Hands copies of both records to `change` and sets both back, also when only one was altered.
  // The tests rely on an unaltered record not overriding what another instance saved.
  void Change(FontMenuChange change) {
    FontMenuValues values = FontMenu().Get();
    std::set<FavoriteFont> favorites = Favorites().Get();
    change(values, favorites);
    FontMenu().Set(std::move(values));
    Favorites().Set(std::move(favorites));
    store->NoteChange();
  }
  // The reference is good only while `preferences` keeps the boss alive.
  IFontMenuPrefs& FontMenu() const { return *Query<IFontMenuPrefs>(preferences); }
  IFavoriteFonts& Favorites() const { return *Query<IFavoriteFonts>(preferences); }

  Ref<IKvUnknown> preferences = CreateBoss(kSessionPreferencesBoss);
  // Optional so that a test can end the store, and thereby save, at a moment of its choosing while
  // the boss lives on.
  std::optional<PreferenceStore> store;
};

// The same font type throughout, so two favourites in these tests differ only by family.
FavoriteFont Star(const char* family) { return {family, IKvFont::Type::kTrueType}; }

/// Each record in the file at `path` is as the implementation that read it into `reader` writes it back.
void ExpectEachRecordAsItsImplementationWritesIt(const std::string& path, const Instance& reader) {
  const auto file = PreferenceFile::Parse(test::Contents(path));
  ASSERT_TRUE(file);
  for (const BossEntry& entry : reader.preferences->GetBoss().Entries()) {
    const FactoryFunctions* factory = object_model::FindFactory(entry.implementation);
    const auto stored = file->records.find(entry.implementation);
    // Passes over implementations that have no factory, that do not persist, or that have no
    // record in this file.
    if (!factory || !factory->readWrite || stored == file->records.end()) continue;
    auto stream = IKvStream::Writing();
    // Asks by the entry's own interface ID, because a boss may hold one interface twice, as with
    // the two numbers.
    factory->readWrite(Query<IKvUnknown>(reader.preferences, entry.iid).Get(), stream);
    EXPECT_EQ(stored->second, stream.Bytes()) << "record " << ToNumber(entry.implementation);
  }
}

// Two instances of the host on one data folder: each store has a preferences boss of its own.
TEST(Preferences, ASaveKeepsWhatAnotherInstanceSavedMeanwhileAndWhatThisOneChangedWins) {
  const test::TempFolder folder;
  // With the clocks stopped, a timed save happens only where the test moves the time on.
  const os::StoppedClocks stopped;
  const HostSession session(folder.Path());
  const std::string path = folder / "Preferences";
  const auto saveByTimer = [] {
    os::AdvanceClocks(1s);
    event_loop::RunDueWork();
  };
  // Reads the file afresh through a new instance, so it shows what is on disk and not what another
  // instance holds in memory.
  const auto stored = [&] { return Instance(path).Numbers(); };

  // Both read the folder before either saves, so both start from -1, -1. The -1 that each sets
  // below is therefore no change, and the two saves add up to 1, 2.
  Instance a(path), b(path);
  b.Set(-1, 2);
  b.store.reset();
  a.Set(1, -1);
  a.store.reset();
  EXPECT_EQ(stored(), std::pair(1, 2)) << "each kept the other's change";

  // Both change the first number; the later save wins it, and a record that neither changed stays.
  Instance c(path), d(path);
  c.Set(3, 2);
  // Both had read 1, 2. `d` saves 4 first, then `c` saves 3 over it, while the 2 stays.
  d.Set(4, 2);
  d.store.reset();
  c.store.reset();
  EXPECT_EQ(stored(), std::pair(3, 2));

  // An instance that saves twice keeps, the second time too, what another saved in between.
  // Had the first save not taken (5, 8) as what it last saved, the second would take the 8 for its own change.
  Instance e(path), f(path);
  e.Set(5, 8);
  saveByTimer();
  // `f` had read 3, 2, so only the 6 is its change and the file becomes 5, 6. `e` last saved 5, 8
  // and now sets 7, 8, so only the 7 is new, which gives 7, 6.
  f.Set(3, 6);
  f.store.reset();
  e.Set(7, 8);
  e.store.reset();
  EXPECT_EQ(stored(), std::pair(7, 6));
}

TEST(Preferences, ADamagedFileThatCannotBeSetAsideIsNotSavedOver) {
  const test::TempFolder folder;
  const std::string path = folder / "Preferences";
  // Takes the names ".damaged" and ".damaged-2" up to ".damaged-100", which leaves no name to set
  // a further file aside under.
  for (int number = 1; number <= 100; ++number)
    test::WriteFile(path + ".damaged" + (number == 1 ? "" : "-" + std::to_string(number)), "earlier damage");
  // Damaged before the start, or between the start and a save.
  for (const bool damagedBeforeTheStart : {true, false}) {
    SCOPED_TRACE(damagedBeforeTheStart ? "damaged before the start" : "damaged before a save");
    std::filesystem::remove(path);
    if (damagedBeforeTheStart) test::WriteFile(path, "Folvane preferences, cut");
    testing::internal::CaptureStderr();
    {
      HostSession session(folder.Path());
      session.Start();
      // The session has started without a file by now, so the damage is only met when it saves.
      if (!damagedBeforeTheStart) test::WriteFile(path, "Folvane preferences, cut");
      SetData<IIntData>(GetSessionPreferences(), 42);
    }
    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        testing::HasSubstr("warning: cannot set " + path + " aside: File exists; preferences will not be saved"));
    EXPECT_EQ(test::Contents(path), "Folvane preferences, cut");
  }
}

// The favourites are one record, a list; the sample size and the recent fonts are two values of another.
TEST(Preferences, TwoInstancesThatChangeOneRecordKeepBothChangesWhicheverSavesFirst) {
  const test::TempFolder folder;
  const HostSession session(folder.Path());
  const std::string path = folder / "Preferences";
  // What two instances do to a shared starting state, and what the file has to hold afterwards,
  // whichever of them saves first.
  struct Case {
    const char* name;
    Instance::FontMenuChange first, second;
    PreviewSize size;
    std::vector<std::string> recent;
    std::vector<std::string> favorites;
  };
  const Case cases[] = {
      {"both star a family, and one takes a star off",
       [](auto&, auto& favorites) {
         favorites.insert(Star("Inter"));
         favorites.erase(Star("DejaVu Sans"));
       },
       [](auto&, auto& favorites) { favorites.insert(Star("Vollkorn")); },
       PreviewSize::kMedium,
       {"DejaVuSans"},
       {"EB Garamond", "Inter", "Vollkorn"}},
      {"one makes the samples large while the other applies a font",
       [](auto& values, auto&) { values.previewSize = PreviewSize::kLarge; },
       [](auto& values, auto&) { values.recentFonts.insert(values.recentFonts.begin(), "Vollkorn-Regular"); },
       PreviewSize::kLarge,
       {"Vollkorn-Regular", "DejaVuSans"},
       {"DejaVu Sans", "EB Garamond"}},
      {"both apply a font",
       [](auto& values, auto&) { values.recentFonts.insert(values.recentFonts.begin(), "Inter-Regular"); },
       [](auto& values, auto&) { values.recentFonts.insert(values.recentFonts.begin(), "Vollkorn-Regular"); },
       PreviewSize::kMedium,
       {"Inter-Regular", "Vollkorn-Regular", "DejaVuSans"},
       {"DejaVu Sans", "EB Garamond"}},
  };
  for (const Case& test : cases) {
    for (const bool firstSavesFirst : {true, false}) {
      SCOPED_TRACE(std::string(test.name) +
                   (firstSavesFirst ? ", the first saving first" : ", the second saving first"));
      std::filesystem::remove(path);
      // Writes the shared starting state. The temporary instance ends with this statement, which
      // saves it.
      Instance(path).Change([](auto& values, auto& favorites) {
        values.recentFonts = {"DejaVuSans"};
        favorites = {Star("DejaVu Sans"), Star("EB Garamond")};
      });
      // Both have to read the starting state before either changes it, or there would be nothing
      // to merge.
      Instance a(path), b(path);
      a.Change(test.first);
      b.Change(test.second);
      (firstSavesFirst ? a : b).store.reset();
      (firstSavesFirst ? b : a).store.reset();

      const Instance next(path);
      EXPECT_EQ(next.FontMenu().Get().previewSize, test.size);
      std::vector<std::string> recent, favorites;
      for (const KvString& font : next.FontMenu().Get().recentFonts) recent.push_back(font.Utf8());
      for (const FavoriteFont& favorite : next.Favorites().Get()) favorites.push_back(favorite.family.Utf8());
      // The order of the recent fonts depends on who saved first, so only the content is compared.
      // The favourites are a set, whose order does not depend on that.
      EXPECT_THAT(recent, testing::UnorderedElementsAreArray(test.recent));
      EXPECT_EQ(favorites, test.favorites);
      ExpectEachRecordAsItsImplementationWritesIt(path, next);
    }
  }

  // Each applies a font to a full list of recent fonts, which its writer keeps to 50: the merged list is kept so too.
  std::filesystem::remove(path);
  Instance(path).Change([](auto& values, auto&) {
    for (int number = 1; number <= 50; ++number)
      values.recentFonts.push_back("Font" + std::to_string(number) + "-Regular");
  });
  Instance a(path), b(path);
  // Puts a font in front and drops the last, which keeps a full list at 50. On the list of one
  // font further down, it replaces that font.
  const auto apply = [](const char* font) {
    return [font](Instance& instance) {
      FontMenuValues values = instance.FontMenu().Get();
      values.recentFonts.insert(values.recentFonts.begin(), font);
      values.recentFonts.pop_back();
      instance.FontMenu().Set(std::move(values));
      instance.store->NoteChange();
    };
  };
  apply("Inter-Regular")(a);
  apply("Vollkorn-Regular")(b);
  a.store.reset();
  // `b` merges with what `a` saved: two new fonts and Font1 to Font49 make 51, one more than the
  // list may hold.
  b.store.reset();
  const Instance next(path);
  std::vector<std::string> recent;
  for (const KvString& font : next.FontMenu().Get().recentFonts) recent.push_back(font.Utf8());
  ASSERT_EQ(recent.size(), 50u);
  // The font saved earlier, by the other instance, comes before the one added by the instance that
  // merges.
  EXPECT_THAT(std::vector(recent.begin(), recent.begin() + 3),
              ElementsAre("Inter-Regular", "Vollkorn-Regular", "Font1-Regular"));
  ExpectEachRecordAsItsImplementationWritesIt(path, next);

  // An instance that saves again after a merge keeps, the second time too, what the other had added.
  {
    const os::StoppedClocks stopped;
    std::filesystem::remove(path);
    Instance(path).Change([](auto& values, auto&) { values.recentFonts = {"DejaVuSans"}; });
    Instance d(path), e(path);
    apply("Vollkorn-Regular")(e);
    e.store.reset();
    // Neither change of `d` touches the recent fonts, so the font that `e` added has to come
    // through both saves of `d`: the one by the timer and the one when its store ends.
    d.Change([](auto& values, auto&) { values.previewSize = PreviewSize::kLarge; });
    os::AdvanceClocks(1s);
    event_loop::RunDueWork();
    d.Change([](auto& values, auto&) { values.preview = false; });
    d.store.reset();
    const FontMenuValues stored = Instance(path).FontMenu().Get();
    EXPECT_FALSE(stored.preview);
    EXPECT_EQ(stored.recentFonts.front().Utf8(), "Vollkorn-Regular");
  }

  // A file that holds more than its reader keeps, as an older merge may have left it: what the reading left out is
  // nobody's change, and comes back in no save.
  std::filesystem::remove(path);
  Instance(path).Change([](auto& values, auto&) {
    for (int number = 1; number <= 51; ++number)
      values.recentFonts.push_back("Font" + std::to_string(number) + "-Regular");
  });
  Instance c(path);
  apply("Inter-Regular")(c);
  c.store.reset();
  EXPECT_EQ(Instance(path).FontMenu().Get().recentFonts.front().Utf8(), "Inter-Regular");
}

// A pipe would keep the start waiting for good, a file of gigabytes would exhaust memory, and a folder would keep every
// save out. Each is set aside beside what earlier damage left.
TEST(Preferences, WhatStandsInTheirPlaceIsSetAsideBesideEarlierDamageAndTheNextSaveTakesItsPlace) {
  const test::TempFolder folder;
  const std::string path = folder / "Preferences";
  struct Obstacle {
    const char* name;
    // Returns void, as the ASSERT inside one of these requires. The lambdas capture nothing, so
    // they convert to plain function pointers.
    void (*make)(const std::string& path);
    bool (*isKept)(const std::string& aside);
  };
  const Obstacle obstacles[] = {
      {"a pipe", [](auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       [](auto& aside) { return std::filesystem::is_fifo(aside); }},
      {"a huge file",
       [](auto& file) {
         test::WriteFile(file, "");
         // 6 shifted by 30 is 6 GiB, which does not fit an int, hence the wider type. The size is
         // set without writing the content.
         std::filesystem::resize_file(file, std::uintmax_t{6} << 30);  // sparse
       },
       [](auto& aside) { return std::filesystem::file_size(aside) == std::uintmax_t{6} << 30; }},
      {"a folder", [](auto& file) { test::WriteFile(file + "/kept", "the user's"); },
       [](auto& aside) { return test::Contents(aside + "/kept") == "the user's"; }},
      {"a damaged file", [](auto& file) { test::WriteFile(file, "Folvane preferences, cut"); },
       [](auto& aside) { return test::Contents(aside) == "Folvane preferences, cut"; }},
  };
  std::vector<std::string> asides;
  // Each round stores another number, 43 to 46, so a number left over from an earlier round cannot
  // pass for the one just saved.
  for (int saved = 42; const Obstacle& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.name);
    // Removes what the last round saved. What that round set aside stays, so the next one has to
    // find another name.
    std::filesystem::remove(path);
    obstacle.make(path);
    testing::internal::CaptureStderr();
    {
      HostSession session(folder.Path());
      session.Start();
      EXPECT_EQ(GetData<IIntData>(GetSessionPreferences()), -1);
      SetData<IIntData>(GetSessionPreferences(), ++saved);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: " + path + " is damaged; using the default preferences\n");
    // The first goes to ".damaged", the second to ".damaged-2", up to ".damaged-4". The number is
    // one more than the names collected so far.
    asides.push_back(path + ".damaged" + (asides.empty() ? "" : "-" + std::to_string(asides.size() + 1)));
    EXPECT_TRUE(obstacle.isKept(asides.back()));
    HostSession session(folder.Path());
    session.Start();
    EXPECT_EQ(GetData<IIntData>(GetSessionPreferences()), saved) << "the next save has taken its place";
  }
  // Looks at all of them once more at the end, in case a later round replaced what an earlier one
  // had set aside.
  for (std::size_t i = 0; i < asides.size(); ++i) EXPECT_TRUE(obstacles[i].isKept(asides[i])) << asides[i];
}

// Saves that go on without the lock lose what other instances save at the same moment. What stands at the lock's name
// and cannot be locked is set aside, once, and every later save takes the lock again; only what cannot be set aside
// leaves the saves without it, which is told.
TEST(Preferences, WhatStandsAtTheirLockIsSetAsideAndTheSavesTakeTheLockAgain) {
  const test::TempFolder outer;
  // `outside` lies beside the data folder, not in it, so clearing the data folder leaves it alone.
  const std::string data = outer / "data", outside = outer / "outside", path = data + "/Preferences";
  const std::string lock = path + ".lock";
  struct Obstacle {
    const char* name;
    void (*make)(const std::string& lock, const std::string& outside);
    // Whether a free name is left to move the obstacle to. If not, it stays where it is and the
    // save goes on without the lock, with a warning.
    bool setAside;
  };
  const Obstacle obstacles[] = {
      {"a folder", [](auto& at, auto&) { test::WriteFile(at + "/kept", "the user's"); }, true},
      {"a link to someone's file", [](auto& at, auto& elsewhere) { std::filesystem::create_symlink(elsewhere, at); },
       true},
      {"a link to nowhere", [](auto& at, auto& elsewhere) { std::filesystem::create_symlink(elsewhere + ".gone", at); },
       true},
      {"a folder beside a hundred earlier ones",
       [](auto& at, auto&) {
         test::WriteFile(at + "/kept", "the user's");
         for (int number = 1; number <= 100; ++number)
           test::WriteFile(at + ".damaged" + (number == 1 ? "" : "-" + std::to_string(number)), "earlier");
       },
       false},
  };
  for (int saved = 42; const Obstacle& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.name);
    std::filesystem::remove_all(data);
    test::WriteFile(outside, "not a lock");
    ASSERT_FALSE(os::CreateDirectories(data));
    obstacle.make(lock, outside);
    // Looks at a link itself and not at its target, and is taken before the session, to be
    // compared with what is found afterwards.
    const auto kind = std::filesystem::symlink_status(lock).type();
    testing::internal::CaptureStderr();
    {
      HostSession session(data);
      session.Start();
      SetData<IIntData>(GetSessionPreferences(), ++saved);
    }
    const std::string warnings = testing::internal::GetCapturedStderr();
    {
      HostSession session(data);
      session.Start();
      // The number is saved in each case, also where the lock could not be had.
      EXPECT_EQ(GetData<IIntData>(GetSessionPreferences()), saved);
    }
    EXPECT_EQ(test::Contents(outside), "not a lock");
    // Creating a lock file through the dangling link would have made this file appear.
    EXPECT_FALSE(os::NameExists(outside + ".gone"));
    if (obstacle.setAside) {
      EXPECT_EQ(warnings, "");
      EXPECT_EQ(std::filesystem::symlink_status(lock + ".damaged").type(), kind);
      EXPECT_FALSE(os::NameExists(lock)) << "the lock file is removed by the last that holds it";
    } else {
      EXPECT_THAT(warnings, testing::HasSubstr("warning: cannot lock " + path + ": File exists; going on without"));
      EXPECT_EQ(std::filesystem::symlink_status(lock).type(), kind);
    }
  }
}

TEST(Stream, AListStopsAtTheEndWhateverItsCountSays) {
  // A count far beyond the data, one whole number, 5, and a single byte of the next. The length is
  // passed because the zero bytes would otherwise end the string early.
  auto stream = IKvStream::Reading(std::string("\xff\xff\xff\x7f\x05\0\0\0\x06", 9));
  std::vector<std::int32_t> list{1, 2};
  stream.XferList(list, [&](auto& number) { stream.XferInt32(number); });
  // The earlier 1 and 2 are replaced, not added to, and the number that was cut short is not kept.
  EXPECT_THAT(list, ElementsAre(5));
  EXPECT_TRUE(stream.HasFailed());
}

/// A record with two values and a list whose elements hold lists of their own, for the merge below the record.
struct Sample {
  std::int32_t number = 0;
  KvString text;
  std::vector<std::pair<KvString, std::vector<std::int32_t>>> names;
  std::vector<std::int32_t> choice;  ///< One value: its elements mean something only together.

  // The order of the calls is the record's format, for reading and writing alike. `names` asks to
  // be merged element by element; `choice` does not, so one side's list is taken whole.
  void ReadWrite(IKvStream& stream) {
    stream.XferInt32(number);
    stream.XferString(text);
    stream.XferList(
        names,
        [&](auto& name) {
          stream.XferString(name.first);
          stream.XferList(name.second, [&](std::int32_t& value) { stream.XferInt32(value); });
        },
        IKvStream::ListMerge::kByElement);
    stream.XferList(choice, [&](std::int32_t& value) { stream.XferInt32(value); });
  }
  // Not const, because `ReadWrite` also serves reading and may change the members.
  std::string Bytes() {
    auto stream = IKvStream::Writing();
    ReadWrite(stream);
    return stream.Bytes();
  }
  static std::optional<RecordFields> Fields(Sample sample) {
    Sample read;
    // The sample read here is thrown away. Reading it only shows where one field ends and the next
    // begins, and there is no result if the bytes do not fit.
    return RecordFields::Read(sample.Bytes(), [&](IKvStream& stream) { read.ReadWrite(stream); });
  }
};

TEST(RecordMerge, KeepsEachValueAndElementThatOnlyOneSideChanged) {
  using Names = decltype(Sample::names);
  const Names xy{{"x", {1}}, {"y", {}}};
  const struct {
    const char* name;
    // `mine` wins where both changed the same value: from 1, with 2 here and 3 there, 2 remains.
    // In `names`, the result follows the order of `mine`, with what `theirs` added in front, and
    // an element that one side removed stays out.
    Sample base, mine, theirs, merged;
  } cases[] = {
      {"each changed a value", {1, "a", xy}, {2, "a", xy}, {1, "b", xy}, {2, "b", xy}},
      {"both changed one value", {1, "a", xy}, {2, "a", xy}, {3, "a", xy}, {2, "a", xy}},
      {"one added and the other removed",
       {1, "a", xy},
       {1, "a", {{"x", {1}}, {"y", {}}, {"z", {}}}},
       {1, "a", {{"y", {}}}},
       {1, "a", {{"y", {}}, {"z", {}}}}},
      {"both added",
       {1, "a", xy},
       {1, "a", {{"m", {}}, {"x", {1}}, {"y", {}}}},
       {1, "a", {{"t", {}}, {"x", {1}}, {"y", {}}}},
       {1, "a", {{"t", {}}, {"m", {}}, {"x", {1}}, {"y", {}}}}},
      {"an element changed within, and another added",
       {1, "a", xy},
       {1, "a", {{"x", {1, 2}}, {"y", {}}}},
       {1, "a", {{"x", {1}}, {"y", {}}, {"t", {}}}},
       {1, "a", {{"t", {}}, {"x", {1, 2}}, {"y", {}}}}},
      {"both changed a list of one value",
       {1, "a", xy, {8}},
       {1, "a", xy, {9}},
       {1, "a", xy, {12, 15}},
       {1, "a", xy, {9}}},
      {"the other changed a list of one value",
       {1, "a", xy, {8}},
       {2, "a", xy, {8}},
       {1, "a", xy, {12}},
       {2, "a", xy, {12}}},
  };
  // A copy, because the cases are const and `Bytes` is not.
  for (auto test : cases) {
    SCOPED_TRACE(test.name);
    const auto base = Sample::Fields(test.base), mine = Sample::Fields(test.mine), theirs = Sample::Fields(test.theirs);
    ASSERT_TRUE(base && mine && theirs);
    // The four are `number`, `text`, `names` and `choice`.
    ASSERT_EQ(base->fields.size(), 4u) << "a string and a list inside an element are parts of one field";
    EXPECT_EQ(MergeRecord(*base, *mine, *theirs), test.merged.Bytes());
  }

  // A record of another form, as another version may write, does not read as this one.
  Sample sample{1, "a", xy};
  Sample read;
  // Bytes left over after the last field count as a misfit, just as bytes that run out before it
  // do.
  EXPECT_FALSE(RecordFields::Read(sample.Bytes() + "more", [&](IKvStream& stream) { read.ReadWrite(stream); }));
  EXPECT_FALSE(RecordFields::Read(sample.Bytes().substr(0, 9), [&](IKvStream& stream) { read.ReadWrite(stream); }));
}

TEST(Timers, FollowTheInjectedClock) {
  const os::StoppedClocks stopped;
  std::string log;
  // Declared after `log`, so the timers are gone before the string that their callbacks write to.
  Timer once, repeating;
  repeating.StartRepeating(30s, [&] { log += 'r'; });
  once.StartOnce(7200s, [&] {
    log += 'o';
    repeating.Stop();
  });
  EXPECT_FALSE(event_loop::RunDueWork());
  EXPECT_EQ(event_loop::TimeToNextWork(), 30s);
  // Passes 240 periods of 30 seconds in one go.
  os::AdvanceClocks(7200s);
  RunLater([&] { log += 'p'; });
  event_loop::RunDueWork();
  // The work queued last runs first, then the timers in the order they fell due. The repeating
  // timer fires once and does not make up for the periods it missed.
  EXPECT_EQ(log, "pro");
  // Nothing is left to wait for: the single timer has fired, and its callback stopped the
  // repeating one.
  EXPECT_FALSE(event_loop::TimeToNextWork());
}

TEST(Strings, OnlyKeysAreTranslatedAndParametersAreNotRescanned) {
  // The "^2" put in for the first parameter stays as it is. Scanning the result again would give
  // "b before b".
  EXPECT_EQ("kSwap"_key.With({"^2", "b"}), "b before ^2");
  // A plain string is not looked up, even when its text equals a key.
  EXPECT_EQ(KvString("kSwap").Translated(), "kSwap");
  // An unknown key comes back as itself and is noted as missing, which the next check reads.
  EXPECT_EQ("kNowhere"_key.Translated(), "kNowhere");
  EXPECT_THAT(MissingTranslations(), ElementsAre("kNowhere"));
  // The wide space U+3000 is stripped like the ordinary one, and "ß" becomes "SS", so the result
  // has a letter more than the word had.
  EXPECT_EQ(KvString("\u3000straße ").StripWhiteSpace().ToUpper(), "STRASSE");
  // The second character needs two units where wchar_t has 16 bits and one where it has 32. Both
  // ways have to lead to the same UTF-8.
  EXPECT_EQ(ToUtf8(ToWideString("a𝔸")), ToUtf8(ToUtf32("a𝔸")));
  // Rounds to zero and leaves no minus sign behind.
  EXPECT_EQ(StringUtils::FormatNumber(-0.0001), "0");
  // Zeros before the decimal point are part of the number and must not be trimmed.
  EXPECT_EQ(StringUtils::FormatNumber(100), "100");

  const test::TempFolder folder;
  const HostSession japanese(folder.Path(), {.language = KvLocaleId::Language::kJapanese});
  // The same key now gives the other order of the parameters, because the session was started in
  // Japanese.
  EXPECT_EQ("kSwap"_key.With({"a", "b"}), "a の前に b");
}

TEST(Analytics, DropsEventsWhileDisabled) {
  const test::TempFolder folder;
  const HostSession session(folder.Path());
  const Ref analytics = QuerySession<IAnalytics>();
  analytics->Log({"kept"});
  analytics->SetEnabled(false);
  analytics->Log({"dropped"});
  // Disabling keeps what was logged before and drops only what comes after. The size has to be
  // certain before the first event is read.
  ASSERT_EQ(analytics->GetEvents().size(), 1U);
  EXPECT_EQ(analytics->GetEvents()[0].category, "kept");
}

}  // namespace
