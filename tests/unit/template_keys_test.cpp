// The template texts in the browser: loading, the function keys, the editor buttons, the marker.
#include "browser/templates/placeholders.h"
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

TEST(Placeholders, Expansion) {
  // Two times, 9:05:07 and 21:00:00; every other field is the same in both.
  platform::LocalTime t{2004, 9, 30, 9, 5, 7, 4};
  platform::LocalTime nine_pm{2004, 9, 30, 21, 0, 0, 4};
  // Numbers are not zero-padded, so 5 minutes gives "5". Only the first &hour of a body is
  // replaced, and names are case-sensitive. "&min" is matched inside "&minute", leaving "ute".
  struct Case {
    const char* body;
    platform::LocalTime at;
    const char* expanded;
  } cases[] = {
      {"（&hour時&min分&sec秒）", t, "（9時5分7秒）"},
      {"&year年&mon月&day日", t, "2004年9月30日"},
      {"&hour時と&hour時", nine_pm, "21時と&hour時"},
      {"&HOUR時", t, "&HOUR時"},
      {"&minute", t, "5ute"},
      {"", t, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::ToUtf8(ExpandPlaceholders(text::ToSjis(c.body), c.at)), c.expanded) << c.body;
}

class TemplateKeysTest : public StartedProgramTest {
 protected:
  // Without a form, the key goes to the main form.
  bool Press(int key, bool ctrl = false, bool alt = false, bool shift = false,
             ui::Form* form = nullptr) {
    return program->app.DispatchKey({key, ctrl, alt, shift, form ? form : &main()});
  }
  void Editor() {
    // Creates the editor program at the path the buttons start; its content only has to exist.
    std::filesystem::create_directories("AddIn/006Quillet");
    ASSERT_TRUE(text::WriteAtomic("AddIn/006Quillet/Quillet", "#!"));
  }
};

TEST_F(TemplateKeysTest, KeysInsertTheExpandedTextIntoTheActiveTab) {
  fp.clock.local = {2004, 9, 30, 9, 5, 7, 4};
  int slot = OpenLoadedTab();
  main().ScreenTab->UserSelect(SheetOfSlot(slot));
  // F1 to F4, F11 and F12 insert entries 0 to 5, and Ctrl or Shift does not change that. Enter,
  // with or without Ctrl, inserts a line break. Alt, F5 and a letter are left unhandled, with
  // nothing inserted.
  struct Case {
    int key;
    bool ctrl, alt, shift;
    bool handled;
    int entry;  // -1: a line break
  } cases[] = {
      {ui::key::F1, false, false, false, true, 0},
      {ui::key::F2, false, false, false, true, 1},
      {ui::key::F3, false, false, false, true, 2},
      {ui::key::F4, false, false, false, true, 3},
      {ui::key::F11, false, false, false, true, 4},
      {ui::key::F12, false, false, false, true, 5},
      {ui::key::F2, true, false, false, true, 1},
      {ui::key::F2, false, false, true, true, 1},
      {ui::key::Enter, false, false, false, true, -1},
      {ui::key::Enter, true, false, false, true, -1},
      {ui::key::F2, false, true, false, false, 0},
      {ui::key::F5, false, false, false, false, 0},
      {'A', false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    engine(slot).inserted.clear();
    EXPECT_EQ(Press(c.key, c.ctrl, c.alt, c.shift), c.handled);
    if (!c.handled) {
      EXPECT_TRUE(engine(slot).inserted.empty());
      continue;
    }
    ASSERT_EQ(engine(slot).inserted.size(), 1u);
    std::string want =
        c.entry < 0
            ? "\n"
            : ExpandPlaceholders(main().template_keys().Teikei()[c.entry].body, fp.clock.local);
    EXPECT_EQ(engine(slot).inserted[0], want);
  }
  // The default F2 text is the time.
  engine(slot).inserted.clear();
  Press(ui::key::F2);
  EXPECT_EQ(text::ToUtf8(engine(slot).inserted.at(0)), "（9時5分7秒）");
  // The other browser, in slot 1, gets nothing.
  EXPECT_TRUE(engine(1).inserted.empty());
}

TEST_F(TemplateKeysTest, KeysInDialogsReachTheDialogs) {
  login().Show();
  // Keys aimed at a dialog form are left to the dialog, and nothing reaches the browser in slot 1.
  EXPECT_FALSE(Press(ui::key::F2, false, false, false, &login()));
  EXPECT_FALSE(Press(ui::key::Enter, false, false, false, &login()));
  EXPECT_TRUE(engine(1).inserted.empty());
}

TEST_F(TemplateKeysTest, ButtonsStartTheEditorOnTheirPage) {
  Editor();
  main().TeikeiButtons[4]->Click();  // F5, the button of the F11 text
  ASSERT_EQ(fp.shell.opened.size(), 1u);
  EXPECT_EQ(fp.shell.opened[0].first, "AddIn/006Quillet/Quillet");
  // The editor is started with the entry index, 4, as its argument.
  EXPECT_EQ(fp.shell.opened[0].second, "4");
  std::filesystem::remove_all("AddIn");
  main().TeikeiButtons[0]->Click();
  // With the editor gone, no program is started and a dialog is shown instead.
  EXPECT_EQ(fp.shell.opened.size(), 1u);
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("定型文エディタが存在しない為、編集する事はできません。"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("確認"));
}

TEST_F(TemplateKeysTest, MarkerReloadsTheTemplatesWithinATick) {
  text::TeikeiEntries changed = main().template_keys().Teikei();
  changed[4].title = "Hello";
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiFile, text::FormatTeikei(changed)));
  Tick();
  // Writing the file alone changes nothing; only the marker triggers a reload.
  EXPECT_NE(main().TeikeiButtons[4]->caption(), "Hello") << "no marker, no reload";
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiMarker, ""));
  Tick();
  EXPECT_EQ(main().TeikeiButtons[4]->caption(), "Hello");
  // The reload removes the marker, so each marker causes one reload.
  EXPECT_FALSE(text::Exists(text::kTeikeiMarker));
}

// The template buttons are as wide as their titles need, side by side without overlapping, in a
// panel wide enough for them; short titles keep the designed 40 pixels.
TEST_F(TemplateKeysTest, ButtonsAreAsWideAsTheirTitlesAndNeverOverlap) {
  text::TeikeiEntries changed = main().template_keys().Teikei();
  changed[0].title = "A";
  changed[2].title = Sj("サンプル");  // eight bytes: wider than the designed button
  changed[3].title = "12345678";
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiFile, text::FormatTeikei(changed)));
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiMarker, ""));
  Tick();
  const auto& buttons = main().TeikeiButtons;
  // A one-letter title keeps the designed 40 pixels.
  EXPECT_EQ(buttons[0]->width(), 40);
  EXPECT_GE(buttons[2]->width(), program->app.TextWidth(buttons[2]->font(), Sj("サンプル")) + 4);
  EXPECT_GT(buttons[2]->width(), 40);
  // Each button starts where the one before it ends.
  for (std::size_t i = 1; i < buttons.size(); ++i)
    EXPECT_EQ(buttons[i]->left(), buttons[i - 1]->left() + buttons[i - 1]->width()) << i;
  const ui::Button* last = buttons.back();
  // The last button ends at least 4 pixels before the panel's right edge.
  EXPECT_LE(last->left() + last->width(), main().TeikeiPanel->width() - 4);
  EXPECT_GE(main().TeikeiPanel->width(), 250);
}

TEST_F(TemplateKeysTest, DamagedFileIsReportedAndTheRestDefaulted) {
  // The second record's length line is not a number, so only the first record is read and the rest
  // default.
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiFile, "Mine\n3\nabc\nSecond\nnot a number\n"));
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiMarker, ""));
  Tick();
  EXPECT_EQ(main().TeikeiButtons[0]->caption(), "Mine");
  EXPECT_EQ(main().template_keys().Teikei()[0].body, "abc");
  EXPECT_EQ(main().template_keys().Teikei()[1], text::BrowserDefaultTeikei()[1]);
  // The first panel of the status bar reports the damage.
  EXPECT_EQ(main().SB->PanelText(0), text::TeikeiDamagedMessage());
}

}  // namespace
}  // namespace mirabo::testing
