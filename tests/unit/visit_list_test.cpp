// The visit list: VisitList.txt read and written byte for byte, the six menus after every edit,
// the editor's add and update modes, reordering, the pages opened in new tabs and the 16 slots.
#include "browser/member/visit_list.h"

#include <filesystem>
#include <optional>

#include "browser/VisitForm.h"
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

// This is ten comma-terminated flags with the first and third set, ending in CRLF. It is the form
// written for an entry given only flags {1,0,1}.
const char kFlags101[] = "1,0,1,0,0,0,0,0,0,0,\r\n";

// A menu as the member sees it: each item's caption and tag.
struct Item {
  std::string caption;
  int tag;
  // The default comparison lets whole menus be compared as vectors in EXPECT_EQ.
  bool operator==(const Item&) const = default;
};
// Captions are converted from Shift-JIS to UTF-8 so that expectations can be written as plain
// UTF-8 literals.
std::vector<Item> ItemsOf(const ui::MenuItem& menu) {
  std::vector<Item> out;
  for (const auto& i : menu.items()) out.push_back({text::ToUtf8(i->caption()), i->tag()});
  return out;
}

// The program's fields and file hold Shift-JIS, so the UTF-8 test text is converted before it is
// set.
std::string Sj(const char* utf8) { return text::ToSjis(utf8); }

// Each case is parsed from its Shift-JIS bytes and then formatted back. In the flag case
// "7,-2,x,0,00,+1, 3,,9z,0," a leading nonzero number sets a flag ("9z" gives 1), while no number
// or zero clears it.
TEST(VisitFileTest, ReadsEntriesAndWritesTheSameBytes) {
  struct Case {
    const char* name;
    std::string bytes;  // UTF-8, made Shift-JIS
    std::vector<VisitEntry> entries;
    std::string written;  // what writing the entries gives; empty: the bytes themselves
  } cases[] = {
      {"an empty file is an empty list", "", {}, ""},
      {"flags 4 to 10 are kept",
       "花子\r\nhanako\r\n1,0,1,0,0,0,0,0,0,1,\r\nたろう 二世\r\ntaro2\r\n0,0,0,1,1,0,0,0,0,0,\r\n",
       {{Sj("花子"), "hanako", {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {Sj("たろう 二世"), "taro2", {0, 0, 0, 1, 1, 0, 0, 0, 0, 0}}},
       ""},
      {"any number but 0 is set; anything else is 0",
       "a\r\nb\r\n7,-2,x,0,00,+1, 3,,9z,0,\r\n",
       {{"a", "b", {1, 1, 0, 0, 0, 1, 1, 0, 1, 0}}},
       "a\r\nb\r\n1,1,0,0,0,1,1,0,1,0,\r\n"},
      {"missing flags are 0",
       "a\r\nb\r\n1,0,1\r\n",
       {{"a", "b", {1, 0, 1}}},
       std::string("a\r\nb\r\n") + kFlags101},
      {"an entry the file ends inside is dropped",
       std::string("a\r\nb\r\n") + kFlags101 + "c\r\nd\r\n",
       {{"a", "b", {1, 0, 1}}},
       std::string("a\r\nb\r\n") + kFlags101},
      {"bare LF line ends keep every character; a last line without its end is a line",
       "ab\ncd\n1,1,1,0,0,0,0,0,0,0,",
       {{"ab", "cd", {1, 1, 1}}},
       "ab\r\ncd\r\n1,1,1,0,0,0,0,0,0,0,\r\n"},
      {"lines longer than the editor allows stay whole",
       "ニックネームがとても長いお友達です\r\n" + std::string(40, 'x') + "\r\n" + kFlags101,
       {{Sj("ニックネームがとても長いお友達です"), std::string(40, 'x'), {1, 0, 1}}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole case, ASCII included, is converted so that the parser sees exactly the bytes the
    // program would read.
    const std::string bytes = text::ToSjis(c.bytes);
    EXPECT_EQ(ParseVisitFile(bytes), c.entries);
    // An empty `written` means the round trip must give back the very same bytes.
    EXPECT_EQ(FormatVisitFile(c.entries), c.written.empty() ? bytes : text::ToSjis(c.written));
  }
}

class VisitListTest : public ProgramTest {
 protected:
  // Starts with VisitList.txt holding `file` (UTF-8), or without one.
  void StartWith(const std::optional<std::string>& file) {
    // The file is written before Start so that the start-up reads it.
    if (file) {
      ASSERT_TRUE(text::WriteAtomic(VisitList::kFile, text::ToSjis(*file)));
    }
    Start();
    LoadFixedTabs();
  }
  TVisit& visit() { return *program->Visit; }
  static std::string U(const std::string& sjis) { return text::ToUtf8(sjis); }
  VisitList& list() { return main().visit_list(); }
  // "(none)" stands for a missing or unreadable file, so a comparison fails visibly instead of
  // matching empty text.
  std::string File() { return text::ToUtf8(text::ReadAll(VisitList::kFile).value_or("(none)")); }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const std::string& s : visit().VisitList->items()) out.push_back(text::ToUtf8(s));
    return out;
  }
  // The editor as the member fills it in.
  void Fill(const char* nickname, const char* id, bool my_home, bool diary, bool board) {
    visit().EditHN->SetText(Sj(nickname));
    visit().EditID->SetText(Sj(id));
    visit().cbMyHome->SetChecked(my_home);
    visit().cbDiary->SetChecked(diary);
    visit().cbBBS->SetChecked(board);
  }
  // This goes through the list box's user path, which is what loads the editor and enters update
  // mode.
  void Click(int row) { visit().VisitList->UserSelect(row); }
  // The three main menus and their twins hold the same items; the main menu's.
  std::array<std::vector<Item>, 3> Menus() {
    std::array<ui::MenuItem*, 3> main_menus = {main().NMyHome, main().NDiary, main().NBBS};
    std::array<ui::MenuItem*, 3> twins = {main().NMyHome2, main().NDiary2, main().NBBS2};
    std::array<std::vector<Item>, 3> out;
    for (int m = 0; m < 3; ++m) {
      out[m] = ItemsOf(*main_menus[m]);
      EXPECT_EQ(ItemsOf(*twins[m]), out[m]) << "the popup menu's twin of menu " << m;
      EXPECT_EQ(main_menus[m]->enabled(), !out[m].empty());
      EXPECT_EQ(twins[m]->enabled(), !out[m].empty());
    }
    return out;
  }
};

// hanako is in My Home and Diary and has a seventh flag set, outside the three menus. jiro is in
// Diary and BBS, and yasumi is in no menu at all.
const char kFriends[] =
    "花子\r\nhanako\r\n1,1,0,0,0,0,1,0,0,0,\r\n"
    "次郎\r\njiro\r\n0,1,1,0,0,0,0,0,0,0,\r\n"
    "休み\r\nyasumi\r\n0,0,0,0,0,0,0,0,0,0,\r\n";

// The file read at start-up is written back byte for byte, the seventh flag included.
TEST_F(VisitListTest, TheStartUpReadsTheFileIntoTheListAndTheMenusAndWritesItBack) {
  StartWith(kFriends);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"花子(hanako)", "次郎(jiro)", "休み(yasumi)"}));
  // A friend in no menu is only in the list; each item's tag is its friend's place in the list.
  EXPECT_EQ(Menus(), (std::array<std::vector<Item>, 3>{{{{"花子(hanako)", 1}},
                                                        {{"花子(hanako)", 1}, {"次郎(jiro)", 2}},
                                                        {{"次郎(jiro)", 2}}}}));
  EXPECT_EQ(File(), kFriends);
}

// Without a file nothing is written, yet the edit command stays enabled so that a first friend can
// be added.
TEST_F(VisitListTest, WithoutAFileTheListIsEmptyTheMenusDisabledAndNoFileWritten) {
  StartWith(std::nullopt);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Menus(), (std::array<std::vector<Item>, 3>{}));
  EXPECT_FALSE(text::Exists(VisitList::kFile));
  EXPECT_TRUE(main().N12->enabled());
}

// The add button needs a nickname, an ID and at least one checked category. Each missing piece
// keeps it disabled.
TEST_F(VisitListTest, AddingAFriendFillsTheMenusOfItsCategoriesAndTheFile) {
  StartWith(std::nullopt);
  main().N16->Click();  // "リスト編集" of the popup menu
  ASSERT_TRUE(visit().visible());
  EXPECT_FALSE(visit().AddList->enabled());
  EXPECT_FALSE(visit().DeleteList->enabled());

  // The button waits for a nickname, an ID and a category.
  visit().EditHN->SetText(Sj("花子"));
  EXPECT_FALSE(visit().AddList->enabled());
  visit().EditID->SetText("hanako");
  EXPECT_FALSE(visit().AddList->enabled());
  visit().cbDiary->Click();
  EXPECT_TRUE(visit().AddList->enabled());
  visit().cbBBS->Click();
  visit().AddList->Click();

  EXPECT_EQ(Lines(), std::vector<std::string>{"花子(hanako)"});
  EXPECT_EQ(Menus(),
            (std::array<std::vector<Item>, 3>{{{}, {{"花子(hanako)", 1}}, {{"花子(hanako)", 1}}}}));
  EXPECT_EQ(File(), "花子\r\nhanako\r\n0,1,1,0,0,0,0,0,0,0,\r\n");
  EXPECT_EQ(U(visit().EditHN->text()), "花子") << "the fields keep what they hold";

  // The second friend is appended, so it gets tag 2.
  Fill("次郎", "jiro", true, false, false);
  visit().AddList->Click();
  EXPECT_EQ(Menus()[0], (std::vector<Item>{{"次郎(jiro)", 2}}));
  EXPECT_EQ(File(),
            "花子\r\nhanako\r\n0,1,1,0,0,0,0,0,0,0,\r\n次郎\r\njiro\r\n1,0,0,0,0,0,0,0,0,0,\r\n");
}

// Each refused add leaves the list and the file unchanged, and shows a single box with the caption
// 注意.
TEST_F(VisitListTest, AddingRefusesANicknameOrAnIdAlreadyListed) {
  StartWith(kFriends);
  struct Case {
    const char *nickname, *id, *message;
  } cases[] = {
      {"花子", "other", "そのハンドルネームは既にリストに登録されています。"},
      {"別人", "jiro", "そのIDは既にリストに登録されています。"},
      // The first entry that matches decides, its nickname compared before its ID.
      {"次郎", "hanako", "そのIDは既にリストに登録されています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fp.dialogs.shown.clear();
    Fill(c.nickname, c.id, true, true, true);
    visit().AddList->Click();
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(U(fp.dialogs.shown[0].caption), "注意");
    EXPECT_EQ(File(), kFriends);
    EXPECT_EQ(Lines().size(), 3u);
  }
  // Case matters.
  Fill("Hanako", "HANAKO", true, false, false);
  visit().AddList->Click();
  EXPECT_EQ(Lines().size(), 4u);
}

// In update mode, changing the nickname keeps the mode. Only an ID change, shown further down,
// leaves it.
TEST_F(VisitListTest, AClickedLineIsUpdatedWithoutADuplicateCheckAndUpdateModeStays) {
  StartWith(kFriends);
  visit().Show();
  Click(1);
  EXPECT_EQ(U(visit().EditHN->text()), "次郎");
  EXPECT_EQ(visit().EditID->text(), "jiro");
  EXPECT_FALSE(visit().cbMyHome->checked());
  EXPECT_TRUE(visit().cbDiary->checked());
  EXPECT_TRUE(visit().cbBBS->checked());
  EXPECT_TRUE(visit().UpdateMode());
  EXPECT_EQ(U(visit().AddList->caption()), "更新する");
  // The enabling rule counts a change against the loaded line, not just the filled fields.
  EXPECT_FALSE(visit().AddList->enabled()) << "until a field or a box changes";
  EXPECT_TRUE(visit().DeleteList->enabled());

  // Another friend's nickname is taken as it is; the flags after the third stay.
  visit().EditHN->SetText(Sj("花子"));
  visit().cbMyHome->Click();
  visit().cbBBS->Click();
  ASSERT_TRUE(visit().AddList->enabled());
  visit().AddList->Click();
  EXPECT_TRUE(fp.dialogs.shown.empty());
  // Updating writes the line in place and keeps it in update mode, so no duplicate check runs.
  EXPECT_TRUE(visit().UpdateMode());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"花子(hanako)", "花子(jiro)", "休み(yasumi)"}));
  EXPECT_EQ(Menus()[0], (std::vector<Item>{{"花子(hanako)", 1}, {"花子(jiro)", 2}}));
  EXPECT_EQ(File(),
            "花子\r\nhanako\r\n1,1,0,0,0,0,1,0,0,0,\r\n花子\r\njiro\r\n1,1,0,0,0,0,0,0,0,0,\r\n"
            "休み\r\nyasumi\r\n0,0,0,0,0,0,0,0,0,0,\r\n");

  // Changing the ID goes back to adding.
  visit().EditID->SetText("jiro3");
  EXPECT_FALSE(visit().UpdateMode());
  EXPECT_EQ(U(visit().AddList->caption()), "リストへ追加する");
  EXPECT_FALSE(visit().DeleteList->enabled());
}

// Opening the editor through the menu clears every field and box, whatever line was loaded last.
TEST_F(VisitListTest, ShowingTheEditorEmptiesItAndLeavesUpdateMode) {
  StartWith(kFriends);
  visit().Show();
  Click(0);
  ASSERT_TRUE(visit().UpdateMode());
  visit().Close();
  main().N12->Click();
  EXPECT_EQ(visit().EditHN->text(), "");
  EXPECT_EQ(visit().EditID->text(), "");
  EXPECT_FALSE(visit().cbMyHome->checked() || visit().cbDiary->checked() ||
               visit().cbBBS->checked());
  EXPECT_FALSE(visit().UpdateMode());
  EXPECT_FALSE(visit().AddList->enabled());
}

// The selected index stays put rather than following the moved entry. After one Up, index 1 holds
// hanako, so a second Up swaps the same pair back.
TEST_F(VisitListTest, UpAndDownSwapWithTheNeighbourAndTheRowStaysSelected) {
  StartWith(kFriends);
  Click(1);
  visit().Up->Click();
  // Reordering leaves update mode even though a row stays selected.
  EXPECT_FALSE(visit().UpdateMode());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"次郎(jiro)", "花子(hanako)", "休み(yasumi)"}));
  EXPECT_EQ(visit().VisitList->item_index(), 1);
  // The tags follow the places.
  EXPECT_EQ(Menus()[1], (std::vector<Item>{{"次郎(jiro)", 1}, {"花子(hanako)", 2}}));
  // rfind with start 0 tests whether the file starts with jiro's entry.
  EXPECT_EQ(File().rfind("次郎\r\njiro\r\n", 0), 0u);

  visit().Up->Click();  // the same two back
  EXPECT_EQ(File(), kFriends);
  EXPECT_EQ(visit().VisitList->item_index(), 1);

  // At index 0, Up does nothing, but Down swaps rows 0 and 1.
  visit().VisitList->SetItemIndex(0);
  visit().Up->Click();  // the first goes no higher
  EXPECT_EQ(File(), kFriends);
  visit().Down->Click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"次郎(jiro)", "花子(hanako)", "休み(yasumi)"}));
  visit().VisitList->SetItemIndex(2);
  visit().Down->Click();  // the last goes no lower
  EXPECT_EQ(Lines()[2], "休み(yasumi)");
}

// The tags are renumbered after a removal, so jiro moves from 2 to 1.
TEST_F(VisitListTest, RemovingAFriendTakesItOutOfTheListTheMenusAndTheFile) {
  StartWith(kFriends);
  Click(0);
  visit().DeleteList->Click();
  EXPECT_FALSE(visit().UpdateMode());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"次郎(jiro)", "休み(yasumi)"}));
  EXPECT_EQ(Menus(),
            (std::array<std::vector<Item>, 3>{{{}, {{"次郎(jiro)", 1}}, {{"次郎(jiro)", 1}}}}));
  EXPECT_EQ(File(),
            "次郎\r\njiro\r\n0,1,1,0,0,0,0,0,0,0,\r\n休み\r\nyasumi\r\n0,0,0,0,0,0,0,0,0,0,\r\n");
}

// After an update to the same values the list box is refilled with no row selected, yet update
// mode and the delete button stay.
TEST_F(VisitListTest, WithNoLineSelectedUpDownAndRemoveDoNothing) {
  StartWith(kFriends);
  Click(1);
  visit().cbMyHome->Click();
  visit().cbMyHome->Click();
  visit().AddList->Click();  // an update to the same: the list box is refilled, nothing selected
  ASSERT_EQ(visit().VisitList->item_index(), -1);
  ASSERT_TRUE(visit().DeleteList->enabled());
  for (ui::Button* b : {visit().Up, visit().Down, visit().DeleteList}) {
    SCOPED_TRACE(b->name());
    b->Click();
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_TRUE(visit().UpdateMode());
  }
  EXPECT_EQ(File(), kFriends);
}

// The ID goes into each address exactly as stored, spaces and "&" included.
TEST_F(VisitListTest, EachMenuOpensItsPageOfTheFriendInANewTab) {
  StartWith("花子\r\nhana ko&1\r\n1,1,1,0,0,0,0,0,0,0,\r\n");
  struct Case {
    ui::MenuItem* menu;
    const char* address;
  } cases[] = {
      // The ID goes in without any encoding.
      {main().NMyHome, "http://hp.test/@hana ko&1"},
      {main().NDiary2, "http://app.test/diary/diary_list.jsp?homepage=hana ko&1"},
      {main().NBBS, "http://bbs.test/bbs/bbs_list.jsp?homepage=hana ko&1"},
  };
  // "&" shows in the menus as typed: the menus read a single one as an accelerator's mark.
  EXPECT_EQ(U(main().NMyHome->items()[0]->caption()), "花子(hana ko&&1)");
  // With this extra tab, each friend's page lands in slot 3 and makes four slots used. The tab is
  // removed after each case so the next one starts the same way.
  OpenLoadedTab("http://hp.test/@jiro");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    c.menu->items().at(0)->Click();
    ASSERT_EQ(used_slots(), 4);
    EXPECT_EQ(engine(3).navigations, std::vector<std::string>{c.address});
    EXPECT_EQ(main().ScreenTab->Page(3), SheetOfSlot(3)) << "the last tab";
    main().RemoveTab(3);
  }
}

// The item index is the menu tag, 1 for the first friend. Unlocked, the new tab comes to the
// front. Locked, the selected tab keeps the front while the page still opens in a new slot.
TEST_F(VisitListTest, TheNewTabComesToTheFrontUnlessTheTabsAreLocked) {
  StartWith("花子\r\nhanako\r\n0,1,0,0,0,0,0,0,0,0,\r\n次郎\r\njiro\r\n0,1,0,0,0,0,0,0,0,0,\r\n");
  main().OpenVisitDiary(1);
  EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(2));

  main().ScreenTab->UserSelect(main().TabSheetMyHome);
  main().DoTabLockCheckExecute();
  main().NDiary2->items().at(1)->Click();
  ASSERT_EQ(used_slots(), 4);
  EXPECT_EQ(engine(3).navigations,
            std::vector<std::string>{"http://app.test/diary/diary_list.jsp?homepage=jiro"});
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome);
}

// Thirteen extra tabs leave fifteen slots used, so the friend's page fills the sixteenth. Another
// click is refused with one box, while closing a tab lets the next one in without a box.
TEST_F(VisitListTest, OnlyTheFirst16SlotsTakeAFriendsPage) {
  StartWith("花子\r\nhanako\r\n1,0,0,0,0,0,0,0,0,0,\r\n");
  for (int i = 0; i < 13; ++i) ASSERT_GE(OpenLoadedTab(), 0);
  main().OpenVisitMyHome(1);  // the 16th
  ASSERT_EQ(used_slots(), 16);
  EXPECT_TRUE(fp.dialogs.shown.empty());

  main().NMyHome->items().at(0)->Click();
  EXPECT_EQ(used_slots(), 16) << "though the tab set has room for 32";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"これ以上は開けません。"});
  EXPECT_EQ(U(fp.dialogs.shown[0].caption), "確認");

  // A closed tab makes room again.
  main().RemoveTab(5);
  main().OpenVisitMyHome(1);
  EXPECT_EQ(used_slots(), 16);
  EXPECT_EQ(fp.dialogs.shown.size(), 1u);
}

// The failed save only changes the status text. The list and the menus already hold the new
// friend.
TEST_F(VisitListTest, AListThatCannotBeSavedStaysInMemoryAndTheStatusBarSaysSo) {
  StartWith(std::nullopt);
  // A folder in the file's place: nothing can replace it.
  std::filesystem::create_directory(VisitList::kFile);
  Fill("花子", "hanako", true, false, false);
  visit().AddList->Click();
  EXPECT_EQ(U(main().SB->PanelText(0)), "訪問リストを保存できませんでした（VisitList.txt）。");
  EXPECT_EQ(Lines(), std::vector<std::string>{"花子(hanako)"});
  EXPECT_EQ(Menus()[0], (std::vector<Item>{{"花子(hanako)", 1}}));
  EXPECT_TRUE(std::filesystem::is_directory(VisitList::kFile));
}

// The help viewer gets the file name and topic, and the cursor is back to the arrow once it has
// opened.
TEST_F(VisitListTest, TheGuideButtonOpensTopic63) {
  StartWith(std::nullopt);
  visit().Button1->Click();
  EXPECT_EQ(fp.help.shown,
            (std::vector<fake::HelpViewer::Request>{{"Mirabo公式ガイドブック.hlp", 63}}));
  EXPECT_EQ(program->app.cursor(), ui::Cursor::Arrow);
}

}  // namespace
}  // namespace mirabo::testing
