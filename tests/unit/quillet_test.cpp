// Quillet, the template editor, on the fake platform: the start with its page argument and its
// single-instance marker, paging, the limits, the modified flag, saving and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "template-editor/EditorDialog.h"
#include "template-editor/program.h"
#include "tests/fake/fake_platform.h"
#include "tests/support/folders.h"
#include "text/files.h"
#include "text/sjis.h"
#include "text/teikei.h"

namespace {

using namespace text::literals;
using quillet::EditorDialog;
using quillet::Program;

// Builds one record in the layout the tests write to the templates file: the title line, the
// body's length in bytes, the body, then a newline. Record("A", "a") gives "A\n1\na\n". The length
// is size(), so a Shift-JIS body counts its bytes, not its characters.
std::string Record(const std::string& title, const std::string& body) {
  return title + "\n" + std::to_string(body.size()) + "\n" + body + "\n";
}

// Joins n copies of s; an n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The members are destroyed in reverse order, so the program goes first, then the fake platform,
// then the working folder it ran in.
class QuilletTest : public ::testing::Test {
 protected:
  // Starts a copy of Quillet with the command line's text after the program's name.
  Program& Start(const std::string& parameters = "") {
    // The new program is built before the old one in `program` is destroyed. A test that starts a
    // second time must therefore reset `program` first, or the new copy meets the old copy's
    // marker and refuses to start.
    program = std::make_unique<Program>(fp.get(), parameters);
    program->Run();
    return *program;
  }
  // Valid only after Start.
  EditorDialog& dialog() { return *program->Editor; }
  // The defaulted == lets a whole list of boxes be checked in one EXPECT_EQ.
  struct Box {
    std::string text, caption;
    bool operator==(const Box&) const = default;
  };
  // The message boxes shown so far, as UTF-8.
  std::vector<Box> Boxes() {
    // Reads every box the fake platform has shown since it was created; the loops below clear
    // fp.dialogs.shown so that each case counts only its own boxes.
    std::vector<Box> out;
    for (auto& m : fp.dialogs.messages())
      out.push_back({text::ToUtf8(m.text), text::ToUtf8(m.caption)});
    return out;
  }
  // Types into a field as the user does (the change events run).
  void Type(ui::Edit* field, const std::string& utf8) { field->SetText(text::ToSjis(utf8)); }
  // Kept as an optional, so a comparison with the expected text also fails when no file could be
  // read.
  std::optional<std::string> File() { return text::ReadAll(text::kTeikeiFile); }
  // The tests expect this marker file to appear only after a save that succeeds.
  bool Marker() { return text::Exists(text::kTeikeiMarker); }
  std::string Heading() { return text::ToUtf8(dialog().Heading->caption()); }
  void PressEscape() {
    // The key goes through the application's dispatch, addressed to the dialog, as a real Escape
    // would, rather than through a direct call that closes the dialog.
    ui::KeyMessage key;
    key.key = ui::key::Escape;
    key.form = &dialog();
    program->app.DispatchKey(key);
  }

  testing_support::WorkingFolder folder;
  fake::Platform fp;
  std::unique_ptr<Program> program;
};

// ---------------------------------------------------------------------------------------------
// The start

TEST(QuilletPageTest, CommandLineGivesTheFirstPage) {
  struct Case {
    const char* parameters;
    int page;
  };
  // The table's rules: leading blanks are skipped and text after the digits is ignored ("2x" gives
  // 2, "\t1 2" gives 1). Any negative value opens the last page, 5. Values above 5, overflowing
  // numbers, empty or unreadable text, and a sign cut off by a blank ("- 1") all give page 0.
  const Case kCases[] = {
      {"0", 0},
      {"4", 4},
      {"5", 5},
      {"-1", 5},
      {"9", 0},
      {"6", 0},
      {"", 0},
      {"abc", 0},
      {" 3", 3},
      {"2x", 2},
      {"+1", 1},
      {"-0", 0},
      {"03", 3},
      {"- 1", 0},
      {"99999999999999", 0},
      {"-99999999999999", 5},
      {"\t1 2", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(quillet::PageFromParameters(c.parameters), c.page);
  }
}

// Page 4 is the fifth record and carries the F11 heading.
TEST_F(QuilletTest, OpensOnTheGivenPageWithItsTexts) {
  ASSERT_TRUE(text::WriteAtomic(
      text::kTeikeiFile, Record("A", "a") + Record("B", "b") + Record("C", "c") + Record("D", "d") +
                             Record("挨拶"_sj, "こんにちは\nまた"_sj) + Record("F", "f")));
  Start("4");
  ASSERT_TRUE(program->editing());
  EXPECT_TRUE(dialog().visible());
  EXPECT_EQ(dialog().page(), 4);
  EXPECT_EQ(Heading(), "F11キーで挿入する定型文の編集");
  EXPECT_EQ(text::ToUtf8(dialog().TitleEdit->text()), "挨拶");
  // A line break stored as LF in the file is shown as CR LF in the edit field, and loading a page
  // does not set the modified flag.
  EXPECT_EQ(text::ToUtf8(dialog().BodyEdit->text()), "こんにちは\r\nまた");
  EXPECT_FALSE(dialog().modified());
  EXPECT_TRUE(Boxes().empty());
}

// Without a file, the editor's own defaults fill the pages, and starting does not create the file.
TEST_F(QuilletTest, WithoutAFileShowsTheEditorsDefaults) {
  Start();
  EXPECT_EQ(Heading(), "F1キーで挿入する定型文の編集");
  EXPECT_EQ(text::ToUtf8(dialog().TitleEdit->text()), "日付");
  EXPECT_EQ(text::ToUtf8(dialog().BodyEdit->text()), "&year年&mon月&day日です。");
  EXPECT_FALSE(text::Exists(text::kTeikeiFile));
}

TEST_F(QuilletTest, DialogHasItsControlsAndTexts) {
  Start();
  EditorDialog& d = dialog();
  EXPECT_EQ(text::ToUtf8(d.caption()), "定型文エディター for Mirabo Version 1.1");
  EXPECT_EQ(text::ToUtf8(d.font().name), "ＭＳ Ｐゴシック");
  EXPECT_EQ(d.Heading->alignment(), ui::TextAlign::Center);
  EXPECT_EQ(text::ToUtf8(d.TitleLabel->caption()), "タイトル");
  EXPECT_EQ(text::ToUtf8(d.PrevPage->caption()), "前のページ");
  EXPECT_EQ(text::ToUtf8(d.NextPage->caption()), "次のページ");
  EXPECT_EQ(text::ToUtf8(d.TabNote->caption()), "※タブ入力は CTRL+I");
  EXPECT_EQ(text::ToUtf8(d.SaveButton->caption()), "ファイルに保存");
  EXPECT_TRUE(d.SaveButton->is_default());
  EXPECT_EQ(d.TitleEdit->max_length(), 8);
  // Laid out in the dialog's units: the body spans the width under the title row, the save
  // button sits under the body at the right.
  EXPECT_LT(d.TitleEdit->bounds().bottom(), d.BodyEdit->top());
  EXPECT_LT(d.BodyEdit->bounds().bottom(), d.SaveButton->top());
  EXPECT_NEAR(d.BodyEdit->bounds().right(), d.SaveButton->bounds().right(), 1);
  EXPECT_LE(d.SaveButton->bounds().bottom(), d.client_height());
}

// The window's icon is the program's icon file, built into the program: the working folder
// holds no copy of it.
TEST_F(QuilletTest, DialogCarriesTheProgramIconBuiltIn) {
  Start();
  // The expected icon is read from the source tree, not from the working folder the program runs
  // in.
  const std::filesystem::path source_root = testing_support::SourceRoot();
  std::optional<std::string> icon =
      text::ReadAll((source_root / "assets/AddIn/006Quillet/quillet.ico").string());
  ASSERT_TRUE(icon);
  EXPECT_EQ(dialog().icon(), *icon);
  // An empty folder also shows that starting creates no file there, not even the marker.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{}) << "nothing read from the folder";
}

// The third record has a title, but its length line "x" is not a number. The two complete records
// are kept, and page 2 falls back to the editor's default entry. One box reports the damage.
TEST_F(QuilletTest, DamagedFileKeepsWhatWasReadAndSaysSo) {
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiFile, Record("A", "a") + Record("B", "b") + "C\nx\n"));
  Start("1");
  ASSERT_TRUE(program->editing());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, text::ToUtf8(text::TeikeiDamagedMessage()));
  EXPECT_EQ(Boxes()[0].caption, "確認");
  EXPECT_EQ(dialog().TitleEdit->text(), "B");
  EXPECT_EQ(dialog().entries()[2], text::EditorDefaultTeikei()[2]);
}

// ---------------------------------------------------------------------------------------------
// The single-instance marker

TEST_F(QuilletTest, SecondCopyRefusesToStartAndLeavesTheFirstAlone) {
  // The first copy holds the named marker and has an unsaved edit on page 2.
  Start("2");
  Type(dialog().BodyEdit, "書きかけ");
  EXPECT_EQ(fp.single_instance.held, std::set<std::string>{"QUILLET FOR MIRABO"});

  // A second program on the same fake platform finds the marker already held. It shows one box and
  // never edits, and the first copy's page, text and flag are left as they were.
  Program second(fp.get(), "4");
  second.Run();  // returns at once
  EXPECT_FALSE(second.editing());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], (Box{"定型文エディタ for Mirabo は複数起動させることはできません。",
                             "二重起動の禁止"}));

  EXPECT_TRUE(dialog().visible());
  EXPECT_EQ(dialog().page(), 2);
  EXPECT_EQ(text::ToUtf8(dialog().BodyEdit->text()), "書きかけ");
  EXPECT_TRUE(dialog().modified());
  EXPECT_FALSE(program->app.terminated());
  EXPECT_FALSE(text::Exists(text::kTeikeiFile));
}

TEST_F(QuilletTest, MarkerIsFreedWhenTheCopyEnds) {
  Start();
  PressEscape();
  // Destroying the program releases the marker, so the next Start edits again without a box.
  program.reset();
  EXPECT_TRUE(fp.single_instance.held.empty());
  Start();
  EXPECT_TRUE(program->editing());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(QuilletTest, NoMarkerAtAllEndsSilently) {
  // When the marker cannot be taken at all, the program neither edits nor shows any box.
  fp.single_instance.fail = true;
  Start();
  EXPECT_FALSE(program->editing());
  EXPECT_TRUE(Boxes().empty());
}

// ---------------------------------------------------------------------------------------------
// Paging

TEST_F(QuilletTest, PagingWrapsAround) {
  // Pages 0 to 3 edit the texts for F1 to F4, and pages 4 and 5 edit those for F11 and F12.
  const char* const kHeadings[6] = {
      "F1キーで挿入する定型文の編集",  "F2キーで挿入する定型文の編集",
      "F3キーで挿入する定型文の編集",  "F4キーで挿入する定型文の編集",
      "F11キーで挿入する定型文の編集", "F12キーで挿入する定型文の編集"};
  Start("5");
  dialog().NextPage->Click();
  EXPECT_EQ(dialog().page(), 0);
  EXPECT_EQ(Heading(), kHeadings[0]);
  dialog().PrevPage->Click();
  EXPECT_EQ(dialog().page(), 5);
  EXPECT_EQ(Heading(), kHeadings[5]);
  // Starting from page 5, seven presses of the next-page button pass through every page and come
  // back to 0.
  for (int page : {0, 1, 2, 3, 4, 5, 0}) {
    dialog().NextPage->Click();
    EXPECT_EQ(dialog().page(), page);
    EXPECT_EQ(Heading(), kHeadings[page]);
    EXPECT_EQ(dialog().TitleEdit->text(), text::EditorDefaultTeikei()[page].title);
  }
  EXPECT_FALSE(dialog().modified()) << "showing a page is no edit";
}

// Each page keeps its own fields while other pages are shown, and a single save writes all the
// pages.
TEST_F(QuilletTest, EditsStayOnTheirPageAndAreAllSaved) {
  Start();
  Type(dialog().TitleEdit, "日にち");
  Type(dialog().BodyEdit, "きょうは\r\n&day日");
  for (int i = 0; i < 3; ++i) dialog().NextPage->Click();
  EXPECT_EQ(dialog().page(), 3);
  Type(dialog().BodyEdit, "よん");
  for (int i = 0; i < 3; ++i) dialog().PrevPage->Click();
  EXPECT_EQ(text::ToUtf8(dialog().TitleEdit->text()), "日にち");
  EXPECT_EQ(text::ToUtf8(dialog().BodyEdit->text()), "きょうは\r\n&day日");
  EXPECT_TRUE(dialog().modified());

  // SaveButtonClick returns whether the file was written. The stored body has LF line breaks where
  // the field had CR LF.
  ASSERT_TRUE(dialog().SaveButtonClick());
  text::TeikeiLoad saved = text::LoadTeikeiForBrowser();
  EXPECT_EQ(saved.entries[0], (text::TeikeiEntry{"日にち"_sj, "きょうは\n&day日"_sj}));
  EXPECT_EQ(saved.entries[3].body, "よん"_sj);
  EXPECT_FALSE(saved.damaged);
}

// ---------------------------------------------------------------------------------------------
// Limits

TEST_F(QuilletTest, TitleTakesEightBytes) {
  Start();
  // The limit counts Shift-JIS bytes: "あいうえお" is 10 bytes, so only four characters (8 bytes)
  // remain, and ten ASCII letters are cut to eight.
  Type(dialog().TitleEdit, "あいうえお");
  EXPECT_EQ(text::ToUtf8(dialog().TitleEdit->text()), "あいうえ");
  Type(dialog().TitleEdit, "abcdefghij");
  EXPECT_EQ(dialog().TitleEdit->text(), "abcdefgh");
}

TEST_F(QuilletTest, BodyLimitCountsBytesOfTheCrLfForm) {
  struct Case {
    const char* name;
    std::string body;  // Shift-JIS, CR LF form
    bool saves;
  };
  const std::string zen = "あ"_sj;
  // The limit is 1000 bytes of the CR LF form the field holds. Take 250 times "あ" plus CR LF: that
  // is 250 × 4 = 1000 bytes and it saves, even though the file form is only 750 bytes. One more
  // "x" makes 1001 bytes and it fails, even though only 751 bytes would reach the file.
  const Case kCases[] = {
      {"500 full-width characters", Repeat(zen, 500), true},
      {"501 full-width characters", Repeat(zen, 501), false},
      {"1000 bytes with line breaks", Repeat(zen + "\r\n", 250), true},
      {"1001 bytes with line breaks, 751 in the file", Repeat(zen + "\r\n", 250) + "x", false},
      {"1000 half-width characters", std::string(1000, 'x'), true},
      {"1001 half-width characters", std::string(1001, 'x'), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so each case gets a new folder that is discarded at the end of its
    // iteration.
    testing_support::WorkingFolder own;  // each case in a fresh folder
    fp.dialogs.shown.clear();
    // Ends the previous case's copy, and frees its marker, before the next Start.
    program.reset();
    Start("1");
    // Sets the raw Shift-JIS bytes directly, where Type would convert from UTF-8.
    dialog().BodyEdit->SetText(c.body);
    EXPECT_EQ(dialog().SaveButtonClick(), c.saves);
    EXPECT_EQ(text::Exists(text::kTeikeiFile), c.saves);
    // The marker file appears, and the modified flag clears, only on a save that succeeds.
    EXPECT_EQ(Marker(), c.saves);
    EXPECT_EQ(dialog().modified(), !c.saves);
    ASSERT_EQ(Boxes().size(), 1u);
    if (c.saves) {
      EXPECT_EQ(Boxes()[0], (Box{"保存しました。", "報告"}));
      // Page 1 is entry 1; the expected body goes through the same CR LF to LF conversion before
      // the two are compared.
      std::string stored = text::LoadTeikeiForBrowser().entries[1].body;
      EXPECT_EQ(text::ToUtf8(stored), text::ToUtf8(text::TeikeiBodyFromCrLf(c.body)));
    } else {
      // Page 1 is the F2 page, so the refusal names F2.
      EXPECT_EQ(Boxes()[0], (Box{"F2の本文が1000字をこえています。", "保存できません。"}));
    }
  }
  // Ends the last case's copy in the test body, after the folder it ran in is already gone.
  program.reset();
}

// Pages 2 (F3) and 4 (F11) are both too long. Only the first in page order is named; once page 2
// is shortened, page 4 is named. Neither save writes the file.
TEST_F(QuilletTest, TooLongMessageNamesTheFirstSuchPagesKey) {
  Start("2");
  dialog().BodyEdit->SetText(std::string(1001, 'x'));  // page 2, F3
  dialog().NextPage->Click();
  dialog().NextPage->Click();
  dialog().BodyEdit->SetText(std::string(1001, 'y'));  // page 4, F11
  EXPECT_FALSE(dialog().SaveButtonClick());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "F3の本文が1000字をこえています。");
  dialog().PrevPage->Click();
  dialog().PrevPage->Click();
  dialog().BodyEdit->SetText("ok");
  EXPECT_FALSE(dialog().SaveButtonClick());
  EXPECT_EQ(Boxes().back().text, "F11の本文が1000字をこえています。");
  EXPECT_FALSE(text::Exists(text::kTeikeiFile));
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(QuilletTest, SaveWritesTheFileThenTheMarkerAndClearsTheFlag) {
  Start();
  Type(dialog().TitleEdit, "今日");
  ASSERT_TRUE(dialog().modified());
  // The save button is the dialog's default, so pressing the default saves.
  EXPECT_TRUE(dialog().PressDefault()) << "Enter in the title field presses the save button";
  EXPECT_FALSE(dialog().modified());
  EXPECT_EQ(Boxes(), (std::vector<Box>{{"保存しました。", "報告"}}));
  text::TeikeiEntries expected = text::EditorDefaultTeikei();
  expected[0].title = "今日"_sj;
  // The file holds the editor's defaults with only page 0's title changed, and the marker file
  // holds "new".
  EXPECT_EQ(File(), text::FormatTeikei(expected));
  EXPECT_EQ(text::ReadAll(text::kTeikeiMarker), "new");
}

TEST_F(QuilletTest, UnwritableFileIsReportedAndNothingIsWritten) {
  // A directory with the file's name blocks any write. The save fails, the flag stays set, no
  // marker appears, and the folder holds nothing but that directory afterwards.
  std::filesystem::create_directory(text::kTeikeiFile);  // in the way of any file of that name
  Start();
  Type(dialog().BodyEdit, "変更");
  EXPECT_FALSE(dialog().SaveButtonClick());
  EXPECT_TRUE(dialog().modified());
  EXPECT_FALSE(Marker());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "報告");
  EXPECT_EQ(Boxes()[0].text,
            "定型文ファイル（Teikei.dat）に書き込めないため、保存できませんでした。");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{text::kTeikeiFile});
}

// ---------------------------------------------------------------------------------------------
// Closing

TEST_F(QuilletTest, ClosingWithoutAnEditAsksNothing) {
  // Turning a page is no edit, so closing asks nothing, ends the application and writes no file.
  Start();
  dialog().NextPage->Click();
  dialog().Close();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(program->app.terminated());
  EXPECT_FALSE(dialog().visible());
  EXPECT_FALSE(text::Exists(text::kTeikeiFile));
}

TEST_F(QuilletTest, ClosingAfterAnEditAsks) {
  struct Case {
    const char* name;
    platform::Answer answer;
    std::string body;  // UTF-8
    std::vector<Box> boxes_after_question;
    bool written;
  };
  const Box question{"更新された内容を保存してから終了しますか？", "確認"};
  // In the third case, 501 full-width characters are 1002 bytes. The save that Yes asks for is
  // refused, yet the program still ends.
  const Case kCases[] = {
      {"no: nothing is saved", platform::Answer::No, "変更", {}, false},
      {"yes: saved", platform::Answer::Yes, "変更", {{"保存しました。", "報告"}}, true},
      {"yes with a body too long: closed anyway",
       platform::Answer::Yes,
       Repeat("あ", 501),
       {{"F1の本文が1000字をこえています。", "保存できません。"}},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_support::WorkingFolder own;
    fp.dialogs.shown.clear();
    program.reset();
    Start();
    Type(dialog().BodyEdit, c.body);
    // The queued answer is given to the close question.
    fp.dialogs.answers = {c.answer};
    dialog().Close();
    // The question always comes first, followed by whatever boxes the case expects after it.
    std::vector<Box> expected{question};
    expected.insert(expected.end(), c.boxes_after_question.begin(), c.boxes_after_question.end());
    EXPECT_EQ(Boxes(), expected);
    EXPECT_TRUE(program->app.terminated());
    EXPECT_EQ(text::Exists(text::kTeikeiFile), c.written);
    EXPECT_EQ(Marker(), c.written);
  }
  program.reset();
}

TEST_F(QuilletTest, AFlagClearedBySavingAsksNothingAtClose) {
  Start();
  Type(dialog().BodyEdit, "変更");
  // A successful save clears the flag, so the close that follows has nothing to ask.
  ASSERT_TRUE(dialog().SaveButtonClick());
  dialog().Close();
  EXPECT_EQ(Boxes().size(), 1u) << "only the report of the save";
  EXPECT_TRUE(program->app.terminated());
}

TEST_F(QuilletTest, EscapeClosesAtOnceWithoutTheQuestion) {
  // Escape ends the program at once and drops the unsaved edit, without asking and without writing
  // the file.
  Start();
  Type(dialog().BodyEdit, "変更");
  PressEscape();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(program->app.terminated());
  EXPECT_FALSE(dialog().visible());
  EXPECT_FALSE(text::Exists(text::kTeikeiFile));
}

}  // namespace
