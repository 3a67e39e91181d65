// Start-up, the main window's composition, the saved ID and the close.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "browser/AboutForm.h"
#include "browser/OnlStatForm.h"
#include "browser/PowerOffForm.h"
#include "browser/VisitForm.h"
#include "browser/member/saved_id.h"
#include "tests/support/folders.h"
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

using StartupTest = ProgramTest;

// Create only queues the start-up tick, so the ID box cannot appear until the fake scheduler runs
// it; advancing 20 ms does that, and the box takes the queued input as its answer.
TEST_F(StartupTest, FirstStartAsksForTheIdOnceAndRemembersIt) {
  fp.dialogs.inputs.push_back("taro");
  Create();
  EXPECT_TRUE(fp.dialogs.shown.empty()) << "nothing may be asked before the loop runs";
  fp.scheduler.Advance(20);

  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].kind, "input");
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("ホブネストＩＤの入力"));
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("ＩＤ"));
  // The saved file holds the ID line, then a "0" line meaning no password, each ended by CR LF;
  // the reader cases below show that "0" reads back as an empty password.
  EXPECT_EQ(text::ReadAll("your.id"), "taro\r\n0\r\n");
  struct stat st {};
  ASSERT_EQ(stat("your.id", &st), 0);
  // Masking with 0777 drops the file-type bits so only the permission bits are compared; 0600
  // leaves read and write to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "your.id holds the password";

  EXPECT_EQ(login().UserID->text(), "taro");
  EXPECT_EQ(login().PassWord->text(), "");
  EXPECT_EQ(engine(0).navigations, std::vector<std::string>{"about:blank"});
  EXPECT_EQ(engine(1).navigations, std::vector<std::string>{"http://hp.test/@taro"});
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome);
  EXPECT_EQ(main().InitTimer, nullptr) << "the start-up tick runs once and is gone";
  LoadFixedTabs();
  // With the fixed tabs loaded, five more seconds of ticks would show a second box if anything in
  // the start-up path asked again; the count must stay at one.
  fp.scheduler.Advance(5000);
  EXPECT_EQ(fp.dialogs.shown.size(), 1u);
}

// No input is queued here, so the box returns nothing; the empty ID is still written with its "0"
// line and still builds the homepage address, which then ends right after the "@".
TEST_F(StartupTest, CancelledIdBoxSavesAnEmptyId) {
  Create();
  fp.scheduler.Advance(20);
  EXPECT_EQ(text::ReadAll("your.id"), "\r\n0\r\n");
  EXPECT_EQ(engine(1).navigations.back(), "http://hp.test/@");
}

TEST_F(StartupTest, SavedIdFillsTheLoginManager) {
  Start("hanako", "secret");
  EXPECT_TRUE(fp.dialogs.shown.empty());
  EXPECT_EQ(login().UserID->text(), "hanako");
  EXPECT_EQ(login().PassWord->text(), "secret");
  EXPECT_EQ(engine(1).navigations.back(), "http://hp.test/@hanako");
}

// A folder named your.id makes both the read and the atomic replace fail; the typed ID is still
// used for this run, and the failed write shows no message box.
TEST_F(StartupTest, UnwritableIdFileKeepsTheIdForTheRun) {
  std::filesystem::create_directory("your.id");  // neither readable as a file nor replaceable
  fp.dialogs.inputs.push_back("jiro");
  Create();
  fp.scheduler.Advance(20);
  EXPECT_EQ(login().UserID->text(), "jiro");
  EXPECT_EQ(engine(1).navigations.back(), "http://hp.test/@jiro");
  EXPECT_TRUE(fp.dialogs.messages().empty());
}

// The homepage of the saved ID is preloaded in the home tab as the window is made, before any
// navigation; the start-up tick's navigation is still the program's only one, in its order.
// Without a saved ID (the tick asks for one) nothing is preloaded.
TEST_F(StartupTest, TheSavedIdsHomepageIsPreloadedWhenTheWindowIsMade) {
  struct Case {
    const char* saved;  // your.id, or nullptr for none
    std::vector<std::string> preloads;
  };
  const Case cases[] = {
      {"hanako\r\n0\r\n", {"http://hp.test/@hanako"}},
      {nullptr, {}},
  };
  // Each case removes your.id first so the previous case's file cannot carry over, and resets the
  // program at the end so the next Create builds fresh engines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved ? c.saved : "no your.id");
    std::filesystem::remove("your.id");
    if (c.saved) {
      ASSERT_TRUE(text::WriteAtomic("your.id", c.saved));
    }
    fp.dialogs.inputs.push_back("jiro");
    Create();
    // Preloads are read right after Create, before the start-up tick has run, so they can only
    // come from making the window.
    EXPECT_EQ(engine(1).preloads, c.preloads);
    EXPECT_TRUE(engine(0).preloads.empty()) << "the site tab's blank page waits";
    EXPECT_TRUE(engine(0).navigations.empty());
    EXPECT_TRUE(engine(1).navigations.empty()) << "the start-up tick navigates";
    fp.scheduler.Advance(20);
    EXPECT_EQ(engine(0).navigations, std::vector<std::string>{"about:blank"});
    // MemberHomepage is read back rather than spelled out, so one check covers both the saved ID
    // and the ID typed into the box.
    EXPECT_EQ(engine(1).navigations, std::vector<std::string>{main().MemberHomepage()});
    EXPECT_EQ(engine(1).preloads, c.preloads) << "asked for, it preloads nothing more";
    program.reset();
  }
}

// One row per file content: the raw bytes written and the ID and password the reader must return.
struct ReaderCase {
  const char* name;
  std::string bytes;
  std::string id, password;
};

TEST(SavedIdReader, Cases) {
  // 140 characters put the first line break past the 128 bytes the reader looks at, so neither
  // field is found.
  std::string long_id(140, 'a');
  // Worked limits: in the "second LF" row the ID line takes 4 bytes and 130 password bytes push
  // its break to offset 134, past 128, so only the ID survives; in the NUL row the text stops
  // inside the password, leaving it no line break; "0" means none while "00" is kept.
  const ReaderCase cases[] = {
      {"two CR LF lines", "taro\r\npass\r\n", "taro", "pass"},
      {"a 0 line is no password", "taro\r\n0\r\n", "taro", ""},
      {"no line break at all", "taropass", "", ""},
      {"bare LF keeps every character", "taro\npass\n", "taro", "pass"},
      {"second LF beyond 128 bytes", "id\r\n" + std::string(130, 'p') + "\r\n", "id", ""},
      {"first LF beyond 128 bytes", long_id + "\r\npw\r\n", "", ""},
      {"NUL ends the text", std::string("taro\r\npa\0ss\r\n", 13), "taro", ""},
      {"invalid Shift-JIS passes as bytes", "\x81\xff\r\n\xfd\r\n", "\x81\xff", "\xfd"},
      {"a password of 00 is kept", "taro\r\n00\r\n", "taro", "00"},
      {"empty file", "", "", ""},
  };
  testing_support::TemporaryFolder folder("mirabo-id");
  const std::string dir = folder.path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/your.id";
    ASSERT_TRUE(text::WriteAtomic(path, c.bytes));
    // The optional is present whenever the file could be read, even when both fields come back
    // empty; only the missing file at the end gives no value.
    auto got = ReadSavedId(path);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->id, c.id);
    EXPECT_EQ(got->password, c.password);
  }
  // A megabyte of data reads its first 128 bytes only.
  ASSERT_TRUE(text::WriteAtomic(dir + "/your.id", std::string(1 << 20, '\n')));
  // The first of the megabyte's line feeds is its very first byte, so within the 128 bytes read
  // the ID line is empty.
  auto big = ReadSavedId(dir + "/your.id");
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->id, "");
  EXPECT_FALSE(ReadSavedId(dir + "/missing").has_value());
}

TEST_F(StartupTest, FormsAreCreatedInOrderWithTheirCaptions) {
  Start();
  EXPECT_EQ(program->app.title, "Mirabo");
  EXPECT_EQ(program->app.help_file, Sj("Mirabo公式ガイドブック.hlp"));
  // The start-up tick's version check names the release in the caption.
  EXPECT_EQ(main().caption(), "Mirabo Version 3.55");
  EXPECT_EQ(program->AboutBox->caption(), Sj("バージョン情報"));
  EXPECT_EQ(login().caption(), Sj("ログインマネージャ"));
  EXPECT_EQ(program->Visit->caption(), Sj("訪問リスト編集"));
  EXPECT_EQ(program->OnlStat->caption(), Sj("オンラインステータス編集"));
  EXPECT_EQ(program->PowerOff->caption(), "PowerOff");
  EXPECT_FALSE(login().visible());
  EXPECT_EQ(login().client_width(), 332);
  EXPECT_EQ(login().client_height(), 61);
  EXPECT_TRUE(login().stay_on_top());
  EXPECT_EQ(login().PassWord->password_char(), '*');
  EXPECT_TRUE(login().Button1->is_default());
}

TEST_F(StartupTest, MainWindowLayout) {
  Start();
  TMain& m = main();
  EXPECT_EQ(m.client_width(), 720);
  EXPECT_EQ(m.client_height(), 550);
  EXPECT_EQ(m.color(), ui::Color::Rgb(255, 255, 255));
  EXPECT_TRUE(m.key_preview());
  EXPECT_EQ(m.font().name, Sj("ＭＳ Ｐゴシック"));
  // The main area fills the whole 720 by 550 client area; Panel1 runs 41 pixels high across its
  // top, and ExPanel starts under it, 33 wide, which is where ScreenTab's left edge begins.
  EXPECT_EQ(m.MainArea->bounds(), (ui::Rect{0, 0, 720, 550}));
  EXPECT_EQ(m.MainArea->color(), ui::Color::Rgb(254, 245, 233));
  EXPECT_EQ(m.Panel1->bounds(), (ui::Rect{0, 0, 720, 41}));
  EXPECT_EQ(m.Panel1->color(), ui::Color::Rgb(60, 60, 60));
  EXPECT_EQ(m.ExPanel->bounds().width, 33);
  EXPECT_EQ(m.ExPanel->bounds().top, 41);
  EXPECT_EQ(m.SB->bounds().bottom(), 550);
  EXPECT_EQ(m.ScreenTab->bounds().left, 33);
  EXPECT_EQ(m.ScreenTab->bounds().right(), 720);
  // The tool bar's group boxes in their order from the left.
  EXPECT_EQ(m.TabPanel->left(), 0);
  EXPECT_EQ(m.LoginPanel->left(), 176);
  EXPECT_EQ(m.NaviPanel->left(), 254);
  EXPECT_EQ(m.TeikeiPanel->left(), 390);
  EXPECT_FALSE(m.SizeCtrlPanel->visible());
  ASSERT_EQ(m.SB->panels().size(), 2u);
  // Panel 0 takes the client width less 140, here 580 of the 720 pixels.
  EXPECT_EQ(m.SB->panels()[0].width, 720 - 140);
  EXPECT_EQ(m.SB->PanelText(1), "Document Completed.");
  ASSERT_EQ(m.ScreenTab->PageCount(), 2);
  EXPECT_EQ(m.ScreenTab->Page(0)->caption(), Sj("ホブネスト"));
  EXPECT_EQ(m.ScreenTab->Page(1)->caption(), Sj("マイホーム"));
  EXPECT_EQ(m.tab_set().slots()[0], m.WB2);
  EXPECT_EQ(m.tab_set().slots()[1], m.WB3);
  EXPECT_EQ(m.WB2->parent(), m.TabSheetHobnest);
  EXPECT_EQ(m.WB2->bounds(), m.TabSheetHobnest->ClientRect());
  EXPECT_FALSE(m.PageClose->enabled());
  // Buttons are named F1 to F6 by position, but their hints name the keys from this table, so the
  // fifth and sixth hints say F11 and F12 while the names say F5 and F6.
  const char* keys[] = {"F1", "F2", "F3", "F4", "F11", "F12"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.TeikeiButtons[i]->name(), "F" + std::to_string(i + 1));
    EXPECT_EQ(m.TeikeiButtons[i]->caption(), text::BrowserDefaultTeikei()[i].title);
    EXPECT_EQ(m.TeikeiButtons[i]->hint(), keys[i] + Sj("キーに割り当てる定型文の編集"));
    EXPECT_EQ(m.TeikeiButtons[i]->tag(), i);
  }
  EXPECT_FALSE(m.N13->enabled());
  EXPECT_FALSE(m.N14->enabled());
}

TEST_F(StartupTest, TimersOfTheMainWindow) {
  Start();
  TMain& m = main();
  EXPECT_TRUE(m.IdleTimer.enabled());
  // Intervals are in milliseconds: the page watcher every 60 ms, the version check every 6,000,000
  // ms (100 minutes), and the sleep timer, still off, once a minute.
  EXPECT_EQ(m.IdleTimer.interval(), 60);
  EXPECT_TRUE(m.versionCheckTimer.enabled());
  EXPECT_EQ(m.versionCheckTimer.interval(), 6000000);
  EXPECT_FALSE(m.IconActionTimer.enabled());
  EXPECT_FALSE(m.WalkTimer.enabled());
  EXPECT_FALSE(m.StatTimer.enabled());
  EXPECT_FALSE(m.SleepTimer.enabled());
  EXPECT_EQ(m.SleepTimer.interval(), 60000);
}

// Where the system cannot confine the pages, the program still starts and says so once.
TEST_F(StartupTest, PagesThatCannotBeConfinedAreToldOnce) {
  // The fake browsers report they cannot confine pages, and the update reply is held back 1000 ms
  // so the start's message is still in panel 0 when it is read.
  fp.browsers.confined = false;
  fp.http.replies[text::Hosts::Url(TestHosts().update, "/Software/Mirabo.txt")] =
      fake::Http::Reply{.body = "34", .delay_ms = 1000};
  Start();
  EXPECT_EQ(main().SB->PanelText(0), Sj("ページを隔離して開けない環境です（bubblewrap）。"));
  EXPECT_EQ(engine(1).navigations.back(), "http://hp.test/@taro");
  // The version check's outcome comes later and takes the panel; nothing puts it back.
  fp.scheduler.Advance(2000);
  EXPECT_EQ(main().SB->PanelText(0), Sj("ミラボは最新の状態です。"));
  LoadFixedTabs();
  fp.scheduler.Advance(5000);
  EXPECT_EQ(main().SB->PanelText(0), Sj("ミラボは最新の状態です。"));
}

TEST_F(StartupTest, ConfinedPagesAreNotMentioned) {
  Start();
  EXPECT_NE(main().SB->PanelText(0), Sj("ページを隔離して開けない環境です（bubblewrap）。"));
}

TEST_F(StartupTest, WatcherTicksBeforeAndAfterTheStartUpTickBothWork) {
  // The watcher's timer starts with the start-up tick, but its check copes with the other
  // order too: run before the start-up tick, it finds two browsers with no document and mark 0,
  // gives them fresh browsers, and the start-up tick then navigates those.
  ASSERT_TRUE(text::WriteAtomic("your.id", "taro\r\n0\r\n"));
  Create();
  fake::Engine* first_home = &engine(1);
  // The watcher's handler is called by hand before the start-up tick; it replaces the home slot's
  // browser, so the engine found there must no longer be the first one.
  main().IdleTimerTimer();
  EXPECT_NE(&engine(1), first_home);
  fp.scheduler.Advance(20);
  EXPECT_EQ(engine(0).navigations.back(), "about:blank");
  EXPECT_EQ(engine(1).navigations.back(), main().MemberHomepage());
  // WB2 and WB3 must follow the replacement browsers into the slots, or later code would reach the
  // discarded ones.
  EXPECT_EQ(main().WB2, main().tab_set().slots()[0]);
  EXPECT_EQ(main().WB3, main().tab_set().slots()[1]);
  LoadFixedTabs();
  Tick(3);
  EXPECT_EQ(used_slots(), 2);
}

// --- folders of damaged and missing files ---------------------------------------------------

namespace fs = std::filesystem;

// Parent folders are made first because WriteAtomic writes only the file; the ASSERT leaves Put
// alone, so the calling case records the failure and carries on.
void Put(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  ASSERT_TRUE(text::WriteAtomic(path, bytes)) << path;
}
// An add-in folder with its addin.txt.
void PutAddIn(const std::string& folder, const std::string& addin_txt) {
  Put("AddIn/" + folder + "/addin.txt", addin_txt);
}
// The multiplier 131 is odd, so any 256 consecutive indices give every byte value once, NUL and
// line breaks included; i = 0 gives 7, i = 1 gives 138, i = 2 gives 13.
std::string Garbage(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131 + 7) % 256);
  return s;
}

// A folder as a member may have it, and what a start in it shows.
struct FolderCase {
  const char* name;
  std::function<void()> make;
  std::vector<std::string> boxes;  // the texts of the boxes shown (UTF-8), in order
  std::string id = "taro";         // the ID the home tab opens with
  // Runs after the page watcher's ticks, with the program still open; a null check is skipped.
  std::function<void(Program&)> check = nullptr;
};

// Every file Mirabo reads, damaged or missing. Each box stays up for a second, in which the
// loop runs the timers as the real nested loop does; the program then starts, runs its page
// watcher and closes.
TEST(StartupInDamagedFolders, EveryBoxIsAnsweredAndTheProgramRunsAndCloses) {
  const std::string id_box = "ＩＤ";  // the ID box shows its prompt
  // A valid your.id keeps the ID box away, so cases about other files expect no box unless their
  // own file shows one.
  const auto saved_id = [] { Put("your.id", "taro\r\n0\r\n"); };
  const auto default_icon = [] { Put("AddIn/default.ico", "ico"); };
  const auto teikei_damaged = [](Program& p) {
    EXPECT_EQ(p.Main->SB->PanelText(0), text::TeikeiDamagedMessage());
  };
  // Where your.id is unusable the ID box appears and takes the queued input; binary bytes are kept
  // as the ID up to the first CR LF, and a megabyte with no break gives an empty ID without
  // asking.
  const std::vector<FolderCase> cases = {
      {"an empty folder", [] {}, {id_box}},
      {"your.id is a folder", [] { fs::create_directory("your.id"); }, {id_box}},
      {"your.id of binary bytes",
       [] { Put("your.id", std::string("\xff\xfe\x81\r\n\x80\0pw\r\n", 11)); },
       {},
       "\xff\xfe\x81"},
      {"your.id of a megabyte without a line break",
       [] { Put("your.id", std::string(1 << 20, '\x81')); },
       {},
       ""},
      {"Config.txt of binary bytes",
       [&] {
         saved_id();
         Put("Config.txt", Garbage(4096));
       },
       {}},
      {"Config.txt cut short",
       [&] {
         saved_id();
         Put("Config.txt", "TAB LOCK = O");
       },
       {}},
      {"Config.txt is a folder",
       [&] {
         saved_id();
         fs::create_directory("Config.txt");
       },
       {}},
      {"Teikei.dat without numbers",
       [&] {
         saved_id();
         Put("Teikei.dat", "t\nabc\nbody\n");
       },
       {},
       "taro",
       teikei_damaged},
      {"Teikei.dat with lengths beyond its end",
       [&] {
         saved_id();
         // The body length is the largest 32-bit int, far past the file's end; the body comes back
         // as the bytes that remain.
         Put("Teikei.dat", "t\n2147483647\nshort");
       },
       {},
       "taro",
       [](Program& p) { EXPECT_EQ(p.Main->template_keys().Teikei()[0].body, "short"); }},
      {"Teikei.dat of binary bytes",
       [&] {
         saved_id();
         Put("Teikei.dat", Garbage(8000));
       },
       {},
       "taro",
       teikei_damaged},
      {"Teikei.dat is a folder",
       [&] {
         saved_id();
         fs::create_directory("Teikei.dat");
       },
       {}},
      {"an add-in without its icon, and no default.ico",
       [&] {
         saved_id();
         PutAddIn("tool", "[PATH]tool\r\n[ICON]missing.ico\r\n");
       },
       {"AddIn/default.ico を読み込めません。"}},
      {"default.ico is a folder",
       [&] {
         saved_id();
         fs::create_directories("AddIn/default.ico");
         PutAddIn("tool", "[PATH]tool\r\n");
       },
       {"AddIn/default.ico を読み込めません。"}},
      {"an icon of another kind",
       [&] {
         saved_id();
         default_icon();
         PutAddIn("tool", "[PATH]tool\r\n[ICON]addin.txt\r\n");
       },
       {"AddIn/tool/addin.txt を読み込めません。"}},
      {"icons naming folders",
       [&] {
         saved_id();
         default_icon();
         // An upward path, an empty name and a backslash path all name folders; the check expects
         // each button to fall back to default.ico.
         PutAddIn("a", "[ICON]..\r\n");
         PutAddIn("b", "[ICON]\r\n");
         PutAddIn("c", "[ICON]..\\..\\..\r\n");
       },
       {},
       "taro",
       [](Program& p) {
         ASSERT_EQ(p.Main->addin_strip().Buttons().size(), 3u);
         for (ui::Panel* b : p.Main->addin_strip().Buttons())
           EXPECT_EQ(static_cast<ui::Image*>(b->children()[0].get())->picture(),
                     "AddIn/default.ico");
       }},
      {"addin.txt is a folder, or of binary bytes",
       [&] {
         saved_id();
         default_icon();
         // A folder named addin.txt yields no button, while the garbage addin.txt still yields
         // one, so one button is expected.
         fs::create_directories("AddIn/a/addin.txt");
         PutAddIn("b", Garbage(4096));
       },
       {},
       "taro",
       [](Program& p) { EXPECT_EQ(p.Main->addin_strip().Buttons().size(), 1u); }},
      {"AddIn is a file",
       [&] {
         saved_id();
         Put("AddIn", "not a folder");
       },
       {}},
      {"OnlStatus.txt of binary bytes",
       [&] {
         saved_id();
         Put("OnlStatus.txt", Garbage(70000));
       },
       {}},
      {"OnlStatus.txt with numbers out of range and long lines",
       [&] {
         saved_id();
         // A 3000-character first line and four empty lines come before numbers past the 32-bit
         // range and at both of its ends.
         Put("OnlStatus.txt", std::string(3000, 'a') + "\r\n\r\n\r\n\r\n\r\n" +
                                  "99999999999,-2147483648,2147483647,-1,99,0,-5,7\r\n");
       },
       {}},
      {"OnlStatus.txt is a folder",
       [&] {
         saved_id();
         fs::create_directory("OnlStatus.txt");
       },
       {}},
      {"Hosts.txt of damaged lines",
       [&] {
         saved_id();
         // The valid HOMEPAGE line sits between garbage, a port past 65535, an empty value and
         // 100000 equals signs; the check expects it to be read all the same.
         Put("Hosts.txt", Garbage(2000) + "\r\nHOMEPAGE = hp.test\r\nSITE = :99999\r\nAPP=\r\n" +
                              std::string(100000, '=') + "\r\n");
       },
       {},
       "taro",
       [](Program& p) { EXPECT_EQ(p.hosts.homepage, "hp.test"); }},
      {"new.tmp at the start",
       [&] {
         saved_id();
         Put("new.tmp", "new");
       },
       {},
       "taro",
       [](Program&) { EXPECT_FALSE(text::Exists("new.tmp")); }},
      {"new.tmp is a folder",
       [&] {
         saved_id();
         fs::create_directory("new.tmp");
       },
       {}},
      {"every file damaged at once",
       [&] {
         fs::create_directory("your.id");
         Put("Config.txt", Garbage(100));
         Put("Teikei.dat", Garbage(100));
         PutAddIn("tool", Garbage(100));
         Put("OnlStatus.txt", Garbage(100));
         Put("Hosts.txt", Garbage(100));
         Put("new.tmp", Garbage(100));
       },
       {"AddIn/default.ico を読み込めません。", id_box}},
  };

  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WorkingFolder folder;
    c.make();
    fake::Platform fp;
    fp.dialogs.inputs.push_back("taro");
    // While a box is up, this advances the fake clock a second, so timers fire during the box as
    // they would in a nested loop.
    fp.dialogs.during = [&] { fp.scheduler.Advance(1000); };
    // The update host answers after the checks below: until then the status bar shows what the
    // start wrote there.
    fp.http.replies[text::Hosts::Url(text::LoadHosts().update, "/Software/Mirabo.txt")] = {
        .body = "34", .delay_ms = 10000};
    // The hosts come from the case's folder, so a damaged Hosts.txt is what the program starts
    // with.
    auto program = std::make_unique<Program>(fp.get(), text::LoadHosts());
    TMain& m = *program->Main;
    fp.scheduler.Advance(20);
    EXPECT_EQ(m.InitTimer, nullptr) << "the start-up tick has run";
    EXPECT_TRUE(m.IdleTimer.enabled());

    std::vector<std::string> boxes;
    for (const auto& shown : fp.dialogs.shown) boxes.push_back(text::ToUtf8(shown.text));
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(program->Login->UserID->text(), c.id);

    // The fixed tabs are the ones made with the window, at their first pages.
    EXPECT_EQ(fp.browsers.created.size(), 2u);
    auto engine = [&](int slot) -> fake::Engine& {
      return static_cast<fake::Engine&>(m.tab_set().slots().at(slot)->engine());
    };
    EXPECT_EQ(engine(0).navigations, std::vector<std::string>{"about:blank"});
    EXPECT_EQ(engine(1).navigations, std::vector<std::string>{m.MemberHomepage()});
    // Both pages are completed before the watcher ticks, so at 60 ms each the 600 ms below give
    // ten ticks, and no extra browser may be made.
    engine(0).Complete("about:blank");
    engine(1).Complete(m.MemberHomepage());
    fp.scheduler.Advance(600);  // ten ticks of the page watcher
    EXPECT_EQ(fp.browsers.created.size(), 2u);
    EXPECT_EQ(fp.dialogs.shown.size(), c.boxes.size());
    if (c.check) c.check(*program);

    // The close box: the settings are written (where Config.txt can be), and the program ends.
    m.Close();
    EXPECT_TRUE(program->app.terminated());
    // Where Config.txt is a folder nothing can be written, so the check is skipped; rfind from
    // position 0 returning 0 tests that the file starts with the tab-lock line.
    if (!fs::is_directory("Config.txt")) {
      EXPECT_EQ(text::ReadAll("Config.txt").value_or("").rfind("TAB LOCK = ", 0), 0u);
    }
    program.reset();
  }
}

TEST_F(StartupTest, ExitClosesTheProgram) {
  Start();
  main().Exit1->Click();
  EXPECT_TRUE(program->app.terminated());
  // The menu's exit must both terminate the application and tell the fake scheduler to quit its
  // loop.
  EXPECT_TRUE(fp.scheduler.quit);
}

}  // namespace
}  // namespace mirabo::testing
