// Mirabo started in a copy of a program folder as the Windows program leaves it (Shift-JIS, CR
// LF, the add-ins with their addin.txt, icons and .exe files, the settings, templates, friends
// and status texts, the member's own skins; tests/fixtures/windows-folder) shows everything the
// folder holds, starts our Quillet where an entry names Quillet.exe, puts on the skin its
// Config.txt names, and writes back at close exactly the bytes the Windows program writes
// (tests/fixtures/windows-folder-closed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "browser/OnlStatForm.h"
#include "browser/addins/addin_strip.h"
#include "browser/member/visit_list.h"
#include "browser/skins/skin_geometry.h"
#include "browser/templates/template_keys.h"
#include "tests/e2e/mirabo_harness.h"
#include "tests/e2e/window_shape.h"
#include "tests/support/folders.h"
#include "text/teikei.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace text::literals;

const fs::path kFixtures = testing_support::SourceRoot() / "tests" / "fixtures";

// Every file under a folder, by its path inside it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[fs::relative(e.path(), folder).string()] = text::ReadAll(e.path()).value_or("?");
  return files;
}

class WindowsFolderE2eTest : public MiraboE2eTest {
 protected:
  // Mirabo started in a copy of the Windows program folder, up to the member's homepage; the
  // folder's files as they were before.
  void StartInTheFolder() {
    const fs::path windows = kFixtures / "windows-folder";
    ASSERT_TRUE(fs::is_directory(windows)) << windows;
    fs::copy(windows, ".", fs::copy_options::recursive);
    // Our Quillet beside the Windows one, as the launcher puts it into a member's folder.
    fs::copy_file(QUILLET_BINARY, "AddIn/006Quillet/Quillet");
    before_ = FilesUnder(".");
    Launch();
    ASSERT_TRUE(PumpUntil([&] {
      return !Main().InitTimer && ShowsHomepage(TMain::kHomeSlot, "taro");
    })) << Location(TMain::kHomeSlot);
  }
  // Closes the main window; the folder's files then, each with the bytes `changed` gives it or
  // else as it was.
  std::map<std::string, std::string> CloseAndExpect(std::map<std::string, std::string> changed) {
    gtk_window_close(GTK_WINDOW(W(Main())));
    EXPECT_TRUE(PumpUntil([&] { return program->app.terminated(); }));
    std::map<std::string, std::string> expected = before_;
    for (auto& [name, bytes] : changed) expected[name] = bytes;
    return expected;
  }
  // The skin shown: the one named, its shape on the X server the skin's.
  bool ShowsSkin(int index) {
    TSkin* skin = Main().CurrentSkin();
    return skin && skin->CurrentIndex() == index && Main().SkinIndex == index &&
           gtk_widget_get_mapped(W(Main())) && XShapeIsTheModels(Main());
  }

  std::map<std::string, std::string> before_;
};

// The captions of a menu's items (UTF-8).
std::vector<std::string> Captions(ui::MenuItem* menu) {
  std::vector<std::string> out;
  for (auto& item : menu->items()) out.push_back(text::ToUtf8(item->caption()));
  return out;
}

TEST_F(WindowsFolderE2eTest, LoadsUnchangedAndWritesBackTheWindowsProgramsBytes) {
  ASSERT_NO_FATAL_FAILURE(StartInTheFolder());
  EXPECT_TRUE(answerer->seen.empty()) << "no box: every file was read";

  // Config.txt: the tab lock, the password not kept, two panels hidden, the add-in strip
  // hiding itself, the skin kept.
  EXPECT_TRUE(Main().cbTabLock->checked());
  EXPECT_TRUE(Main().opPWrm->checked());
  EXPECT_FALSE(Main().LoginPanel->visible());
  EXPECT_FALSE(Main().NaviPanel->visible());
  EXPECT_TRUE(Main().TeikeiPanel->visible());
  EXPECT_TRUE(Main().TabPanel->visible());
  EXPECT_TRUE(Main().opAddIn->checked());
  EXPECT_FALSE(Main().opSKINrm->checked());
  EXPECT_EQ(U(Login().UserID->text()), "taro");

  // Teikei.dat: the six templates, one with a CR LF inside its text, and their buttons.
  const text::TeikeiEntries teikei = Main().template_keys().Teikei();
  const std::vector<std::string> titles = {"日付", "時刻", "挨拶", "お礼", "---", "おやすみ"};
  for (int i = 0; i < text::kTeikeiCount; ++i) {
    EXPECT_EQ(U(teikei[i].title), titles[i]) << i;
    EXPECT_EQ(U(Main().TeikeiButtons[i]->caption()), titles[i]) << i;
  }
  EXPECT_EQ(U(teikei[2].body), "こんばんは、ソフト表示の予定表です。\r\nまたね");

  // VisitList.txt: three friends, each in the menus its flags name (a nickname whose
  // Shift-JIS ends in the backslash byte too).
  const std::vector<VisitEntry>& friends = Main().visit_list().Entries();
  ASSERT_EQ(friends.size(), 3u);
  EXPECT_EQ(U(friends[2].DisplayText()), "能登(noto)");
  EXPECT_EQ(Captions(Main().NMyHome), (std::vector<std::string>{"はなこ(hanako)", "じろう(jiro)"}));
  EXPECT_EQ(Captions(Main().NDiary), (std::vector<std::string>{"はなこ(hanako)", "能登(noto)"}));
  EXPECT_EQ(Captions(Main().NBBS2), (std::vector<std::string>{"はなこ(hanako)", "能登(noto)"}));

  // OnlStatus.txt: the five texts and the numbers.
  TOnlStat& onl = *program->OnlStat;
  std::vector<std::string> texts;
  for (const std::string& t : onl.StatusList->items()) texts.push_back(U(t));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"ただいま在宅中です。", "ちょっと離席中です。",
                                      "お出かけ中です。", "いま忙しいです。", "おやすみなさい。"}));
  EXPECT_EQ(onl.EditInterval->caption(), "10");
  EXPECT_EQ(onl.EditTime0->caption(), "23");
  EXPECT_EQ(onl.EditSleepInterval->caption(), "20");
  EXPECT_FALSE(onl.cbAutoShutdown->checked());

  // The add-ins in the order the Windows program showed them, each with its picture; the
  // entry naming Quillet.exe starts our Quillet, and so does the template button.
  const auto& addins = Main().addin_strip().Entries();
  ASSERT_EQ(addins.size(), 2u);
  EXPECT_EQ(addins[0].Path, "AddIn\\006Quillet\\Quillet.exe");
  EXPECT_EQ(addins[1].Path, "AddIn\\012memo\\memo.exe");
  EXPECT_EQ(addins[1].Param, "予定表.txt"_sj);
  auto* memo = static_cast<ui::Image*>(Main().addin_strip().Buttons()[1]->children()[0].get());
  EXPECT_EQ(U(memo->hint()), "メモ帳");
  EXPECT_EQ(memo->picture(), "AddIn/012memo/memo.ico");
  Main().AddInClick(0);
  gtk_button_clicked(GTK_BUTTON(W(*Main().TeikeiButtons[2])));
  ASSERT_EQ(shell.opened.size(), 2u);
  EXPECT_EQ(shell.opened[0], (std::pair<std::string, std::string>{"AddIn/006Quillet/Quillet", ""}));
  EXPECT_EQ(shell.opened[1],
            (std::pair<std::string, std::string>{"AddIn/006Quillet/Quillet", "2"}));

  // Skin/: the member's three skins, in the order the Windows program listed them (by their
  // upper-case letters), and the one Config.txt names on the window: "Yoru", whose bitmaps
  // have 256-colour palettes. The yellow of its handle's corner is cut out of the window; the
  // handle's middle is in it.
  const std::vector<std::string> skins = {"midori.skn", "Yoru.skn", "夕焼け.skn"};
  EXPECT_EQ(Captions(Main().Skin1), skins);
  EXPECT_EQ(Captions(Main().Skin2), skins);
  ASSERT_TRUE(PumpUntil([&] { return ShowsSkin(1); }));
  TSkin& skin = *Main().CurrentSkin();
  ASSERT_EQ(skin.PictureCount(), 7);
  const ui::Image& handle = *skin.Picture(kPicHandle);
  EXPECT_EQ(std::pair(handle.width(), handle.height()), std::pair(220, 40));
  EXPECT_EQ(Main().MainArea->color(), ui::Color::Rgb(225, 228, 245));
  Region server = ServerShape(Main());
  ASSERT_TRUE(server);
  auto [hx, hy] = ClientToToplevel(Main(), handle.left(), handle.top());
  EXPECT_FALSE(cairo_region_contains_point(server.get(), hx, hy));
  EXPECT_TRUE(cairo_region_contains_point(server.get(), hx + 110, hy + 20));

  // Closed: what it wrote is the Windows program's bytes, and nothing else changed.
  const auto expected = CloseAndExpect(FilesUnder(kFixtures / "windows-folder-closed"));
  EXPECT_EQ(FilesUnder("."), expected);
  struct stat st;
  ASSERT_EQ(::stat("your.id", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The member picks another skin from the "スキン" menu: the close keeps its index.
TEST_F(WindowsFolderE2eTest, ASkinPickedFromTheMenuIsKeptByItsIndex) {
  ASSERT_NO_FATAL_FAILURE(StartInTheFolder());
  ASSERT_TRUE(PumpUntil([&] { return ShowsSkin(1); }));
  ASSERT_EQ(U(Main().Skin1->items()[2]->caption()), "夕焼け.skn");
  Choose(*Main().Skin1->items()[2]);
  ASSERT_TRUE(PumpUntil([&] { return ShowsSkin(2); }));
  EXPECT_TRUE(answerer->seen.empty()) << "every bitmap of 夕焼け\\ was read";
  EXPECT_EQ(Main().CurrentSkin()->PictureCount(), 6);

  std::map<std::string, std::string> closed = FilesUnder(kFixtures / "windows-folder-closed");
  std::string& config = closed.at("Config.txt");
  config.replace(config.find("SKIN = [1]"), 10, "SKIN = [2]");
  const auto expected = CloseAndExpect(closed);
  EXPECT_EQ(FilesUnder("."), expected);
}

}  // namespace
}  // namespace mirabo::e2e
