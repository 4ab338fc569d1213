/*
 * Opens built plug-in libraries inside a host session and checks when loading fetches tables, when
 * it refuses, and what path a library reports. It then checks the records that the two
 * registration macros leave at file scope, which need a session before they are handed over.
 */
#include <gmock/gmock.h>

#include "folvane/object/boss.h"
#include "folvane/object/host_session.h"
#include "folvane/zut/host.h"
#include "plugin/factory.h"
#include "plugin/ids.h"
#include "support/test_support.h"

namespace {

constexpr ImplementationID kPlainImpl{1};
constexpr ImplementationID kStoredImpl{2};

struct Plain : CKvUnknown<IKvUnknown> {
  using CKvUnknown::CKvUnknown;
};
IMPLEMENTATION(Plain);

struct Stored : Plain {
  using Plain::Plain;
  // An empty body is enough: having it under the persistent macro is what gives this record a
  // readWrite function, while the one for Plain stays null.
  void ReadWrite(IKvStream&) {}
};
PERSISTENT_IMPLEMENTATION(Stored);

/// A copy of the library at a path of its own, which the process has not opened before.
IPlugIn& OpenFreshPlugIn(const test::TempFolder& folder) {
  const std::string path = folder / "fresh/libcharpanel.so";
  test::WriteFile(path, test::Contents(test::BuiltFile("libcharpanel.so")));
  return HostSession::OpenPlugIn(path);
}

TEST(PlugIn, LoadsUnloadsAndLoadsAgain) {
  const test::TempFolder folder;
  const HostSession session(folder.Path());
  IPlugIn& plugIn = OpenFreshPlugIn(folder);
  EXPECT_EQ(plugIn.GetPluginID(), PluginID{});
  EXPECT_TRUE(plugIn.Unload());

  plugIn.SetPluginID(kCharPanelPluginID);
  plugIn.RegisterImplementations(kCharPanelPluginID);
  EXPECT_TRUE(plugIn.Load(nullptr));
  // Counted after the first load, so the equal count below shows that loading again without an
  // unload fetches nothing. After an unload the next load has to fetch again.
  const std::size_t fetches = zut::FetchCount();
  EXPECT_TRUE(plugIn.Load(nullptr));
  EXPECT_EQ(zut::FetchCount(), fetches);
  EXPECT_TRUE(plugIn.Unload());
  EXPECT_TRUE(plugIn.Load(nullptr));
  EXPECT_GT(zut::FetchCount(), fetches);
  EXPECT_EQ(plugIn.GetPluginID(), kCharPanelPluginID);
  plugIn.Unload();
}

TEST(PlugIn, FetchesNothingWhenTheTextPanelLibraryRefusesToLoad) {
  const std::size_t fetches = zut::FetchCount();
  // The refusal is the precondition of this test: without it, the load below would prove nothing
  // about the fetch count.
  ASSERT_FALSE(GetTextPanelLibPlugIn()->Load(nullptr));
  EXPECT_FALSE(HostSession::OpenPlugIn(test::BuiltFile("libcharpanel.so")).Load(nullptr));
  EXPECT_EQ(zut::FetchCount(), fetches);
}

TEST(PlugIn, KnowsItsWholePathHoweverLong) {
  const test::TempFolder folder;
  // 200 + 1 + 200 + 1 + 15 makes 417 characters below the folder, while each name stays within the
  // 255 bytes that common Linux file systems allow.
  const std::string path = folder / (std::string(200, 'a') + "/" + std::string(200, 'b') + "/libcharpanel.so");
  test::WriteFile(path, test::Contents(test::BuiltFile("libcharpanel.so")));
  EXPECT_EQ(HostSession::OpenPlugIn(path).GetPluginFile(), path);
}

TEST(FactoryRecords, AreHandedOverLastFirstAndOnlyToASession) {
  // With no session this registers nothing, and it does not use the records up: the same call
  // below still yields both.
  FactoryRecord::RegisterImplementations(kCharPanelPluginID);
  EXPECT_TRUE(object_model::Registrations().empty());

  const test::TempFolder folder;
  const HostSession session(folder.Path());
  FactoryRecord::RegisterImplementations(kCharPanelPluginID);
  const auto records = object_model::Registrations();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].id, kStoredImpl);
  EXPECT_NE(records[0].functions.readWrite, nullptr);
  EXPECT_EQ(records[1].id, kPlainImpl);
  EXPECT_EQ(records[1].functions.readWrite, nullptr);
  EXPECT_EQ(records[1].functions.size(), std::int32_t{sizeof(Plain)});
  EXPECT_EQ(records[1].owner, kCharPanelPluginID);
}

}  // namespace
