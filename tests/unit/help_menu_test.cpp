// The help menu of the main window and its popup copy: the about box, the guide book at its
// start, the support board in a new tab (the last tab when the tab set is full), and how to get
// the newest release.
#include "browser/help/help_menu.h"

#include "browser/AboutForm.h"
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

using HelpMenuTest = StartedProgramTest;

TEST_F(HelpMenuTest, BothMenusEndWithTheHelpMenuAndItsFourCommands) {
  struct Entry {
    const char* item;
    const char* twin;
    const char* caption;
    const char* hint;
  } entries[] = {
      {"N2", "N17", "製品情報", ""},
      {"N6", "N18", "ガイドブック", "Miraboのガイドブックです。"},
      {"N3", "N19", "サポート掲示板", "サポート掲示板を開きます。"},
      {"N4", "N20", "最新版の取得", "最新版の取得方法について説明。"},
  };
  ui::MenuItem& bar = main().MainMenu1->root();
  ui::MenuItem& popup = main().PopupMenu1->root();
  ASSERT_EQ(bar.items().back().get(), main().Help1) << "the menu bar's last menu";
  // The popup's last menu, before the line and "Miraboを終了する".
  const auto& popup_items = popup.items();
  ASSERT_GE(popup_items.size(), 3u);
  EXPECT_EQ(popup_items[popup_items.size() - 3].get(), main().Help2);
  EXPECT_EQ(popup_items.back().get(), main().Exit2);
  for (ui::MenuItem* help : {main().Help1, main().Help2}) {
    SCOPED_TRACE(help->name());
    EXPECT_EQ(help->caption(), Sj("ヘルプ"));
    ASSERT_EQ(help->items().size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
      const Entry& e = entries[i];
      const bool twin = help == main().Help2;
      ui::MenuItem* item = help->items()[i].get();
      EXPECT_EQ(item->name(), twin ? e.twin : e.item);
      EXPECT_EQ(item->caption(), Sj(e.caption));
      EXPECT_EQ(item->hint(), twin ? "" : Sj(e.hint)) << "hints are the main menu's";
      EXPECT_EQ(item->twin(),
                twin ? main().Help1->items()[i].get() : main().Help2->items()[i].get());
    }
  }
}

using AboutBoxTest = ProgramTest;

TEST_F(AboutBoxTest, TheVersionLabelReadsAsDesignedUntilTheStartUpsVersionCheck) {
  ASSERT_TRUE(text::WriteAtomic("your.id", "taro\r\n0\r\n"));
  Create();
  EXPECT_EQ(program->AboutBox->Version->caption(), "Version2.0");
  fp.scheduler.Advance(20);  // the start-up tick
  EXPECT_EQ(program->AboutBox->Version->caption(), "Version 3.55");
}

TEST_F(HelpMenuTest, TheAboutBoxIsOneBoxShownWithoutAModalLoopAndHiddenByOk) {
  TAboutBox& about = *program->AboutBox;
  EXPECT_FALSE(about.visible()) << "made at start-up, not shown";
  EXPECT_EQ(about.Version->caption(), "Version 3.55") << "set by the start-up's version check";

  int showings = 0;
  about.OnShow = [&] { ++showings; };
  main().N2->Click();
  EXPECT_TRUE(about.visible());
  // The main window goes on meanwhile.
  main().actions().Find("DoNewTab")->Execute();
  EXPECT_EQ(used_slots(), 3);
  // The popup's "製品情報" shows the same box again: it only comes forward.
  main().N17->Click();
  EXPECT_EQ(program->AboutBox.get(), &about);
  EXPECT_EQ(showings, 1);
  EXPECT_TRUE(fp.dialogs.shown.empty());

  EXPECT_TRUE(about.PressDefault()) << "OK is the default button";
  EXPECT_FALSE(about.visible());
  about.Version->SetCaption("Version 3.55");
  main().N2->Click();
  EXPECT_TRUE(about.visible());
  EXPECT_EQ(about.Version->caption(), "Version 3.55") << "hidden, not made anew";
  about.OKButton->Click();
  EXPECT_FALSE(about.visible());
  EXPECT_FALSE(about.Timer1.enabled());
}

TEST(AboutBoxLogoTest, TheLogoIsABuiltInPngOfTheImagesSize) {
  // A PNG's signature, then its header chunk with the width and height (big-endian).
  const std::string_view png = kProgramLogo;
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 234);
  EXPECT_EQ(be32(20), 60);
}

TEST_F(HelpMenuTest, TheGuideBookOpensAtItsStartWithTheHourglassThenTheArrow) {
  std::vector<ui::Cursor> while_asked;
  fp.help.during = [&] { while_asked.push_back(program->app.cursor()); };
  for (ui::MenuItem* item : {main().N6, main().N18}) {
    SCOPED_TRACE(item->name());
    fp.help.shown.clear();
    while_asked.clear();
    program->app.SetCursor(ui::Cursor::Default);
    item->Click();
    EXPECT_EQ(fp.help.shown,
              (std::vector<fake::HelpViewer::Request>{{"Mirabo公式ガイドブック.hlp", 1}}));
    EXPECT_EQ(while_asked, std::vector<ui::Cursor>{ui::Cursor::HourGlass});
    EXPECT_EQ(program->app.cursor(), ui::Cursor::Arrow);
  }
}

TEST_F(HelpMenuTest, TheSupportBoardOpensInANewTabOrInTheLastWhenTheTabSetIsFull) {
  const std::string board = "http://app.test/album/album_read.jsp?seq_no=1&cpg=1&homepage=mirabo";
  const std::string full = Sj("これ以上ページを開けません。");
  struct Case {
    int in_use;      // browsers in use before
    int board_slot;  // where the board opens
    bool new_tab;    // in a tab of its own, or in place of the last tab's page
  } cases[] = {
      {2, 2, true},  // only the fixed tabs
      {5, 5, true},
      {31, 31, true},   // the 32nd tab
      {32, 31, false},  // full: the new-tab command refuses, and the last tab gets the board
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_use);
    while (used_slots() > 2) main().RemoveTab(used_slots() - 1);
    while (used_slots() < c.in_use) ASSERT_GE(OpenLoadedTab("http://hp.test/@hanako"), 0);
    fp.dialogs.shown.clear();
    main().N3->Click();
    EXPECT_EQ(used_slots(), c.new_tab ? c.in_use + 1 : c.in_use);
    fake::Engine& e = engine(c.board_slot);
    ASSERT_FALSE(e.navigations.empty());
    EXPECT_EQ(e.navigations.back(), board);
    if (c.new_tab) {
      // The new-tab command opened the own homepage first; the board follows at once.
      EXPECT_EQ(e.navigations, (std::vector<std::string>{"http://hp.test/@taro", board}));
      EXPECT_TRUE(fp.dialogs.shown.empty());
    } else {
      EXPECT_EQ(e.navigations.size(), 2u) << "its own page, then the board in its place";
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{text::ToUtf8(full)});
    }
    EXPECT_EQ(engine(TMain::kHomeSlot).navigations.back(), "http://hp.test/@taro");
  }
}

TEST_F(HelpMenuTest, WithoutANewTabTheFixedTabsKeepTheirPages) {
  // The new-tab command does nothing while its button is disabled: the board has no tab.
  main().PageAdd->SetEnabled(false);
  main().N19->Click();
  EXPECT_EQ(used_slots(), 2);
  EXPECT_EQ(engine(TMain::kSiteSlot).navigations, std::vector<std::string>{"about:blank"});
  EXPECT_EQ(engine(TMain::kHomeSlot).navigations, std::vector<std::string>{"http://hp.test/@taro"});
}

TEST_F(HelpMenuTest, HowToGetTheNewestReleaseIsAMessage) {
  for (ui::MenuItem* item : {main().N4, main().N20}) {
    fp.dialogs.shown.clear();
    item->Click();
    ASSERT_EQ(fp.dialogs.shown.size(), 1u);
    EXPECT_EQ(fp.dialogs.shown[0].text, Sj("画面左のアドインパネル < Grabbit >から取得できます。"));
    EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("最新版取得方法"));
  }
}

TEST_F(HelpMenuTest, TheSupportBoardsAddressComesFromTheHostsFile) {
  ASSERT_TRUE(
      text::WriteAtomic("Hosts.txt", "APP = https://apps.example:8443\r\nSUPPORT = helpdesk\r\n"));
  EXPECT_EQ(SupportBoardAddress(text::LoadHosts()),
            "https://apps.example:8443/album/album_read.jsp?seq_no=1&cpg=1&homepage=helpdesk");
}

}  // namespace
}  // namespace mirabo::testing
