// Mirabo's start on the real backend in folders of damaged and missing files, with every box
// it shows held up a while and answered as a member answers it, and a start that fails: the
// failure is shown in an error box and the program ends with a non-zero status.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.h"
#include "template-editor/program.h"
#include "tests/e2e/mirabo_harness.h"
#include "ui/timer.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;
using platform::gtk::RealPlatform;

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

// A browser factory that can make no browser, as when the engine cannot start.
class NoBrowsers : public platform::BrowserFactory {
 public:
  std::unique_ptr<platform::BrowserEngine> Create(platform::BrowserEngine*) override {
    return nullptr;
  }
};

// A start that fails is shown, as the framework shows an exception, in an error box with the
// exception's message and the application's title; the status is then 1. Each program is
// started through the entry its main() uses.
TEST_F(StartupE2eTest, StartUpFailureIsShownInAnErrorBox) {
  NoBrowsers none;
  fake::Shell shell;
  fake::Power power;
  struct Case {
    const char* name;
    const char* title;
    std::function<void(RealPlatform&)> program;
    std::string message;  // empty: the program ends well and shows nothing
  };
  const Case cases[] = {
      {"Mirabo without a browser engine", kTitle,
       [&](RealPlatform& real) {
         platform::Platform p{real.scheduler(), real.clock(),    real.dialogs(), none, shell,
                              real.pointer(),   &real.renderer()};
         Program program(p, text::LoadHosts());
         program.Run();
       },
       "the browser control cannot be created"},
      {"Quillet without its single-instance marker", quillet::kTitle,
       [&](RealPlatform& real) {
         platform::Platform p{real.scheduler(), real.clock(),    real.dialogs(), none, shell,
                              real.pointer(),   &real.renderer()};
         quillet::Program program(p, "0");
         program.Run();
       },
       "Quillet needs the platform's single-instance service"},
      {"a tick of the loop that fails, as the start-up tick may", kTitle,
       [](RealPlatform& real) {
         ui::Timer start(real.scheduler(), "InitTimer", 20, true);
         start.OnTimer = [] { throw std::runtime_error("the tick failed"); };
         real.scheduler().Run();
       },
       "the tick failed"},
      {"a program that ends well", kTitle, [](RealPlatform&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<BoxAnswerer> boxes;
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    int argc = 1;
    char name[] = "mirabo";
    char* args[] = {name, nullptr};
    char** argv = args;
    const int status =
        platform::gtk::RunProgram(argc, argv, c.title, {shell, power}, [&](RealPlatform& real) {
          // Boxes are answered from the start, whatever the program gets to.
          boxes = std::make_unique<BoxAnswerer>(real.dialogs());
          boxes->answer = [&](GtkWidget* dialog, GtkWidget*) {
            g_object_get(dialog, "message-type", &kind, nullptr);
            BoxAnswerer::Press(dialog, GTK_RESPONSE_OK);
          };
          c.program(real);
        });
    ASSERT_NE(boxes, nullptr);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(boxes->seen.empty());
    } else {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(boxes->seen.size(), 1u);
      EXPECT_EQ(boxes->seen[0].title, c.title);
      EXPECT_EQ(boxes->seen[0].text, c.message);
      EXPECT_EQ(kind, GTK_MESSAGE_ERROR);
    }
    // The loop is whole again: nothing of GLib's dispatch was left behind.
    EXPECT_EQ(g_main_depth(), 0);
    boxes.reset();
  }
}

}  // namespace
}  // namespace mirabo::e2e
