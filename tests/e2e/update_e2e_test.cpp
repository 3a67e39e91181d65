// The version check and Grabbit on the real backend against hobnest-sim's update host: the
// status text at start-up, a window that repaints and answers keys while the update host stalls,
// Grabbit started from its add-in button saving the sim's archive, and an archive cut off
// mid-way leaving the older one as it was.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "download-agent/program.h"
#include "tests/e2e/mirabo_harness.h"
#include "tests/support/folders.h"

extern char** environ;

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace text::literals;

const fs::path kSourceRoot = testing_support::SourceRoot();

class UpdateE2eTest : public MiraboE2eTest {
 protected:
  void TearDown() override {
    for (pid_t p : started) {
      kill(p, SIGTERM);
      waitpid(p, nullptr, 0);
    }
    MiraboE2eTest::TearDown();
  }
  int Fetches(const std::string& path, const std::string& agent) {
    int n = 0;
    for (const hobnest::Request& r : sim.Requests()) n += r.path == path && r.agent == agent;
    return n;
  }
  std::string Status() { return Main().SB->PanelText(0); }

  std::vector<pid_t> started;
};

TEST_F(UpdateE2eTest, StartUpTellsOfANewerReleaseInTheStatusBar) {
  sim.SetReleaseNumber("35");
  Start();
  ASSERT_TRUE(PumpUntil([&] {
    return Status() ==
           "最新のミラボが公開されています。アドインパネルの< Grabbit >からダウンロードできます。"_sj;
  })) << U(Status());
  EXPECT_EQ(Fetches("/Software/Mirabo.txt", "Mirabo"), 1);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(W(Main()))), "Mirabo Version 3.55");
  EXPECT_TRUE(answerer->seen.empty());
}

TEST_F(UpdateE2eTest, TheWindowRepaintsAndAnswersKeysWhileTheUpdateHostStalls) {
  sim.SetUpdateAnswer(hobnest::Sim::UpdateAnswer::Stall);
  sim.SetStallMs(60000);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return Fetches("/Software/Mirabo.txt", "Mirabo") == 1; }));
  GtkWidget* window = W(Main());
  int draws = 0;
  gulong id =
      g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer n) {
                               ++*static_cast<int*>(n);
                               return FALSE;
                             }),
                             &draws);
  gtk_widget_queue_draw(window);
  EXPECT_TRUE(PumpUntil([&] { return draws > 0; }, 5000));
  g_signal_handler_disconnect(window, id);
  // Ctrl+Alt+N opens a tab.
  const int tabs = UsedSlots();
  SendKey(window, GDK_KEY_n, GDK_CONTROL_MASK | GDK_MOD1_MASK);
  EXPECT_TRUE(PumpUntil([&] { return UsedSlots() == tabs + 1; }, 5000));
  // The check still waits: nothing about the release is known yet.
  EXPECT_TRUE(Main().version_check().checking());
  EXPECT_EQ(Status().find("ミラボ"_sj), std::string::npos) << U(Status());
}

TEST_F(UpdateE2eTest, GrabbitFromItsAddInButtonSavesTheSimsArchive) {
  fs::copy(kSourceRoot / "assets" / "AddIn", "AddIn", fs::copy_options::recursive);
  fs::copy_file(GRABBIT_BINARY, "AddIn/007Grabbit/Grabbit");
  ASSERT_TRUE(text::WriteAtomic("Mirabo.lzh", "an older archive"));
  Start();
  const auto& entries = Main().addin_strip().Entries();
  int k = 0;
  while (k < static_cast<int>(entries.size()) &&
         entries[k].Path.find("007Grabbit") == std::string::npos)
    ++k;
  ASSERT_LT(k, static_cast<int>(entries.size()));
  Main().AddInClick(k);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0].first, "AddIn/007Grabbit/Grabbit");
  EXPECT_EQ(shell.opened[0].second, "");

  // Started as the desktop shell starts it: in the browser's folder, without parameters.
  std::string program = shell.opened[0].first;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  started.push_back(pid);
  EXPECT_TRUE(
      PumpUntil([&] { return text::ReadAll("Mirabo.lzh") == hobnest::Sim::Archive(); }, 30000));
  EXPECT_EQ(Fetches("/Software/Mirabo.lzh", "GrabbitWin"), 1);
}

// Grabbit in this process, on the real backend: its line says how the download went.
TEST_F(UpdateE2eTest, GrabbitKeepsTheOlderArchiveWhenTheConnectionIsCutMidWay) {
  const std::string older = "an older archive\r\n";
  ASSERT_TRUE(text::WriteAtomic("Mirabo.lzh", older));
  real = std::make_unique<platform::gtk::RealPlatform>(platform::gtk::GivenServices{shell, power});
  auto run = [&](const std::string& outcome) {
    grabbit::Program grabbit(real->platform(), text::LoadHosts());
    grabbit.Window->Show();
    GtkWidget* line = W(*grabbit.Window->Progress);
    EXPECT_TRUE(PumpUntil([&] { return gtk_label_get_text(GTK_LABEL(line)) == U(outcome); }, 30000))
        << gtk_label_get_text(GTK_LABEL(line));
  };

  sim.SetUpdateAnswer(hobnest::Sim::UpdateAnswer::CutArchive);
  run("失敗しました、処理終了。"_sj);
  EXPECT_EQ(Fetches("/Software/Mirabo.lzh", "GrabbitWin"), 1);
  EXPECT_EQ(text::ReadAll("Mirabo.lzh"), older);
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(),
                    [](const std::string& n) { return n.find("Mirabo.lzh") != std::string::npos; }),
      1)
      << "no temporary file stays";

  // The whole archive replaces it.
  sim.SetUpdateAnswer(hobnest::Sim::UpdateAnswer::Files);
  run(text::ToSjis(fs::current_path().string()) + "/Mirabo.lzhに保存しました、処理終了。"_sj);
  EXPECT_EQ(text::ReadAll("Mirabo.lzh"), hobnest::Sim::Archive());
}

}  // namespace
}  // namespace mirabo::e2e
