// Mirabo's start on the real backend in folders of damaged and missing files, with every box
// it shows held up a while and answered as a member answers it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/mirabo_harness.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  ASSERT_TRUE(text::WriteAtomic(path, bytes)) << path;
}
std::string Garbage(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131 + 7) % 256);
  return s;
}

// Holds a box up for a while, as a member reads it, then answers it: an input box with the ID
// "taro", any other with OK. The loop runs the program's timers meanwhile, as it does while any
// box is up.
void AnswerAfterAWhile(GtkWidget* dialog, GtkWidget* entry) {
  if (entry) TypeInto(entry, "taro");
  g_timeout_add(
      300,
      [](gpointer d) -> gboolean {
        BoxAnswerer::Press(GTK_WIDGET(d), GTK_RESPONSE_OK);
        g_object_unref(d);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(dialog));
}

using StartupE2eTest = MiraboE2eTest;

TEST_F(StartupE2eTest, DamagedFoldersStartRunAndClose) {
  const std::string hosts = *text::ReadAll("Hosts.txt");  // the stand-in site's
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> boxes;  // the boxes' texts or prompts, in order
  };
  const std::vector<Case> cases = {
      {"an add-in without its icon, and no default.ico",
       [] {
         Put("your.id", "taro\r\n0\r\n");
         Put("AddIn/tool/addin.txt", "[PATH]tool\r\n[ICON]missing.ico\r\n");
       },
       {"AddIn/default.ico を読み込めません。"}},
      {"your.id a folder; Config.txt, Teikei.dat and OnlStatus.txt of binary bytes",
       [] {
         fs::create_directory("your.id");
         Put("Config.txt", Garbage(3000));
         Put("Teikei.dat", Garbage(8000));
         Put("OnlStatus.txt", Garbage(3000));
       },
       {"ＩＤ"}},
      {"every file damaged at once",
       [&] {
         fs::create_directory("your.id");
         Put("Config.txt", "TAB LOCK = O");
         Put("Teikei.dat", "t\n2147483647\nshort");
         Put("AddIn/tool/addin.txt", Garbage(1000));
         fs::create_directories("AddIn/x/addin.txt");
         Put("OnlStatus.txt", "99999999999,-1,a\r\n");
         Put("new.tmp", Garbage(10));
         Put("Hosts.txt", Garbage(2000) + "\r\n" + hosts);
       },
       {"AddIn/default.ico を読み込めません。", "ＩＤ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::current_path() / ("case-" + std::to_string(&c - cases.data()));
    fs::create_directory(folder);
    fs::current_path(folder);
    Put("Hosts.txt", hosts);
    c.make();

    Launch(AnswerAfterAWhile);
    ASSERT_TRUE(PumpUntil([&] {
      return !Main().InitTimer && ShowsHomepage(TMain::kHomeSlot, "taro");
    })) << Location(TMain::kHomeSlot);
    std::vector<std::string> boxes;
    for (const SeenBox& box : answerer->seen) {
      if (box.input) {
        EXPECT_EQ(box.title, "ホブネストＩＤの入力");
        boxes.push_back(box.labels.empty() ? "" : box.labels[0]);
      } else {
        EXPECT_EQ(box.title, "Mirabo");
        boxes.push_back(box.text);
      }
    }
    EXPECT_EQ(boxes, c.boxes);
    // Running: the page watcher ticks, and the fixed tabs keep the browsers the window made
    // (the first two, named after the designed ones).
    EXPECT_TRUE(Main().IdleTimer.enabled());
    EXPECT_EQ(Slot(TMain::kSiteSlot)->name(), "WB4");
    EXPECT_EQ(Slot(TMain::kHomeSlot)->name(), "WB5");
    EXPECT_EQ(Location(TMain::kSiteSlot), "about:blank");
    EXPECT_FALSE(text::Exists("new.tmp"));

    // The close box ends the program, which writes its settings.
    gtk_window_close(GTK_WINDOW(W(Main())));
    ASSERT_TRUE(PumpUntil([&] { return program->app.terminated(); }));
    EXPECT_EQ(text::ReadAll("Config.txt").value_or("").rfind("TAB LOCK = ", 0), 0u);
    answerer.reset();
    program.reset();
    real.reset();
    fs::current_path(folder.parent_path());
  }
}

}  // namespace
}  // namespace mirabo::e2e
