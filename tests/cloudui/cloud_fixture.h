#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "app/application.h"
#include "folvane/cloud/seeds.h"
#include "folvane/object/event_loop.h"
#include "os/controls.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using nimbra::RequestKind;
using testing::ElementsAre;
using testing::IsEmpty;

/// The application, offline until `GoOnline`, so that a test can first set the service up.
class CloudFixture : public testing::Test {
 protected:
  using Names = IVellocUtils::Names;
  using Fonts = std::vector<nimbra::OfferedFont>;
  using ClientStatus = IVellocUtils::ClientStatus;

  CloudFixture() {
    app.emplace(ApplicationOptions{.dataFolder = folder.Path(), .offline = true});
    // Offline, the client's first request for a token fails, and so do the three refreshes that follow it. The last
    // is sent only once the client has left the error before it, so an error after it is the one the client rests in.
    EXPECT_TRUE(Eventually([&] { return Count(RequestKind::kCdnDetails) >= 4 && Is(ClientStatus::kError); }));
  }

  static bool Eventually(const std::function<bool()>& condition) {
    return test::Eventually([&] {
      event_loop::RunDueWork();
      return condition();
    });
  }

  static void Skip(std::chrono::milliseconds time) {
    os::AdvanceClocks(time);
    event_loop::RunDueWork();
  }

  /// "Family 1" and so on, all in the same small file.
  static Fonts Generate(int families, int styles) {
    return nimbra::GenerateFonts(families, styles, nimbra::PackagedFontFolders()[1] + "/ComicNeue-Regular.otf");
  }

  static Ref<IVellocUtils> Bridge() { return IVellocUtils::Get(); }
  static bool Is(ClientStatus status) { return Bridge()->GetClientStatus() == status; }
  nimbra::Service& Service() { return app->GetCloud().GetService(); }
  std::size_t Count(RequestKind kind) { return Service().Requests(kind).size(); }

  void GoOnline() {
    app->GetCloud().SetOnline(true);
    event_loop::RunDueWork();
  }

  void LoadCatalogue() {
    GoOnline();
    EXPECT_TRUE(Eventually([] { return Is(ClientStatus::kDone); }));
  }

  void Offer(Fonts fonts) {
    Service().SetFonts(std::move(fonts));
    LoadCatalogue();
  }

  test::TempFolder folder;
  std::optional<Application> app;
};
