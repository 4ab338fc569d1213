#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "filters/filters.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "folvane/object/locale.h"
#include "fontmenu/font_hierarchy.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/ids.h"
#include "support/test_support.h"

/// The host with the plug-in and one searchable font menu, over the packaged fonts.
class FontMenuFixture : public testing::Test {
 protected:
  using Texts = std::vector<std::string>;

  FontMenuFixture() { Start(); }

  void Start() {
    session_.emplace(folder_.Path(), locale_);
    session_->LoadPlugIn(HostSession::OpenPlugIn(test::BuiltFile("libcharpanel.so")), kCharPanelPluginID);
    session_->Start();
    menu_ = CreateBoss(kFontMenuBoss);
  }

  void Quit() {
    menu_ = nullptr;
    session_.reset();
  }

  void Restart() {
    Quit();
    Start();
  }

  static bool Eventually(const std::function<bool()>& condition) {
    return test::Eventually([&] {
      event_loop::RunDueWork();
      return condition();
    });
  }

  static void WaitForTraits() {
    ASSERT_TRUE(Eventually([] { return QuerySession<IFontClassifier>()->IsReady(); }));
  }

  /// Installs a font that is not among the packaged ones, as the sync service would.
  void Sync(const std::string& style) {
    Install(style, test::Contents("/usr/share/fonts/opentype/comic-neue/ComicNeue-" + style + ".otf"));
  }

  /// Installs the font file `bytes` under the name `file`, as the sync service would.
  void Install(const std::string& file, std::string_view bytes) {
    test::WriteFile(folder_ / ("synced/" + file), bytes);
    QuerySession<IFontFolders>()->SetSyncFolders({folder_ / "synced"});
    Source().Refresh();
  }

  static FamilyPtr Family(const KvString& name) { return QuerySession<IFontMgr>()->QueryFamily(name); }
  static void Use(const KvString& font) { AddRecentFont(*QuerySession<IFontMgr>()->QueryFont(font)); }

  IFontSource& Source() const { return *Query<IFontSource>(menu_); }
  IFontFilterManager& Filters() const { return *Query<IFontFilterManager>(menu_); }
  IFontMenuTreeData& Tree(KvIID iid) const { return *Query<IFontMenuTreeData>(menu_, iid); }

  /// The texts of the rows under `parent` in a tree.
  Texts Rows(KvIID tree, FontRowID parent = FontHierarchy::kRoot) const {
    Texts texts;
    for (const FontRowID row : Tree(tree).GetHierarchy().GetChildren(parent))
      texts.push_back(Source().GetRowText(row).Utf8());
    return texts;
  }

  Texts Shown() const { return Rows(kShownFontTreeIID); }
  Texts ShownStyles(const KvString& family) const { return Rows(kShownFontTreeIID, Source().FindRow(family).value()); }

  test::TempFolder folder_;
  KvLocaleId locale_;  ///< Of the next start.
  std::optional<HostSession> session_;
  Ref<IKvUnknown> menu_;
};
