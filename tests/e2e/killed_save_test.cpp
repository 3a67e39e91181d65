// The programs killed at every step of their saves: Quillet saving Teikei.dat and its marker,
// Mirabo writing Config.txt and your.id as it closes, Grabbit writing the archive it fetched.
// A preloaded shim counts the steps each program takes on the files of its folder (opening for
// writing, writes, closes, renames) and kills it with SIGKILL at step N; N is swept over every
// step. Afterwards each file is the old one or the new one, byte for byte, never anything else.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hobnest-sim/sim.h"
#include "tests/e2e/mirabo_harness.h"
#include "text/teikei.h"

// Last: Xlib's macros clash with the names of the headers above.
#include <X11/keysym.h>

#include "tests/e2e/x_server.h"

extern char** environ;

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace text::literals;
using Files = std::map<std::string, std::optional<std::string>>;  // name: bytes, or no file

// The program's process: started in the working folder with the shim, waited for with deadlines.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env_extra) {
    std::vector<std::string> env_text;
    auto given = [&](const std::string& e) {
      for (const std::string& x : env_extra)
        if (e.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) return true;
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (!given(*e)) env_text.push_back(*e);
    for (const std::string& e : env_extra) env_text.push_back(e);
    std::vector<char*> env, argv;
    for (auto& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, a[0].c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Whether it has ended (reaped), waiting at most ms.
  bool Ended(int ms = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (pid_ > 0 && !status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_.has_value();
  }
  bool KilledBySignal() const {
    return status_ && WIFSIGNALED(*status_) && WTERMSIG(*status_) == SIGKILL;
  }
  // Ends it (a run whose save went through).
  void Kill() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      Ended(10000);
    }
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The shim for a program's step `at` ("0": never kill; "N": the Nth step; "KIND:N": the Nth
// step of a kind), noting the steps in log when given.
std::vector<std::string> ShimEnv(const std::string& program, const std::string& at,
                                 const std::string& log = {}) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + KILL_SHIM_LIBRARY,
                                  "KILL_SHIM_PROGRAM=" + program, "KILL_SHIM_AT=" + at};
  if (!log.empty()) env.push_back("KILL_SHIM_LOG=" + log);
  return env;
}

void Put(const Files& files) {
  for (const auto& [name, bytes] : files) {
    fs::remove(name);
    if (bytes) {
      ASSERT_TRUE(text::WriteAtomic(name, *bytes, name == "your.id" ? 0600 : 0644));
    }
  }
}

// Removes what earlier runs' killed saves left beside the files (their unfinished temporary
// files, which no reader takes for the file).
int RemoveLeftovers(const Files& files) {
  int removed = 0;
  for (auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename();
    for (const auto& [file, bytes] : files)
      if (name.rfind("." + file + ".", 0) == 0 && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".tmp") == 0)
        removed += fs::remove(e.path());
  }
  return removed;
}

// Runs the program once with the shim (run says whether the shim killed it), first without
// a kill to count its steps, then killed at each step, and checks after each run that every file
// is the old or the new one; check_more looks at what else must hold of the files together.
void SweepKills(const std::string& program, const Files& old_files, const Files& new_files,
                const std::function<bool(const std::string& at, const std::string& log)>& run,
                const std::function<void()>& check_more = {}) {
  const std::string log = (fs::current_path() / "steps.log").string();
  Put(old_files);
  ASSERT_FALSE(run("0", log)) << program << " was killed without a step to kill it at";
  for (const auto& [name, bytes] : new_files)
    ASSERT_EQ(text::ReadAll(name), bytes) << name << ": the save without a kill";
  std::ifstream in(log);
  std::vector<std::string> steps;
  for (std::string line; std::getline(in, line);) steps.push_back(line);
  fs::remove(log);
  ASSERT_GE(steps.size(), 2 * new_files.size()) << "the saves' steps were not seen";

  // Every step of a short save. A long one (an archive written as it arrives, in as many
  // writes as the network gives pieces) is killed at its first steps, a quarter in, and at
  // each step after its writes, counted by kind.
  const std::size_t total = steps.size();
  std::vector<std::string> points;
  std::map<std::string, int> kinds;
  for (std::size_t n = 1; n <= total; ++n) {
    std::string kind = steps[n - 1].substr(steps[n - 1].find(' ') + 1);
    kind = kind.substr(0, kind.find(' '));
    const int of_kind = ++kinds[kind];
    if (total <= 16 || n <= 4 || n == total / 4)
      points.push_back(std::to_string(n));
    else if (n > total - 4 && kind != "write")
      points.push_back(kind + ":" + std::to_string(of_kind));
  }
  for (const std::string& at : points) {
    SCOPED_TRACE(program + " killed at step " + at);
    RemoveLeftovers(old_files);
    Put(old_files);
    ASSERT_TRUE(run(at, {})) << "the shim did not kill it";
    for (const auto& [name, bytes] : old_files) {
      const std::optional<std::string> now = text::ReadAll(name);
      EXPECT_TRUE(now == bytes || now == new_files.at(name))
          << name << " is neither the old nor the new file: " << now.value_or("(none)").size()
          << " bytes";
    }
    if (check_more) check_more();
  }
  RemoveLeftovers(old_files);
}

class KilledSaveTest : public MiraboE2eTest {};

// Quillet's OK saves Teikei.dat, then writes the marker new.tmp that tells the browser.
TEST_F(KilledSaveTest, QuilletKilledAtEveryStepOfItsSave) {
  XServer xserver;
  ASSERT_TRUE(xserver.ok());
  const std::string title = "定型文エディター for Mirabo Version 1.1";
  const fs::path runtime = fs::current_path() / "runtime";
  fs::create_directory(runtime);
  // The old file holds the six records and bytes after them that the editor reads past; its
  // save writes the six records alone.
  text::TeikeiEntries entries = text::EditorDefaultTeikei();
  entries[0] = {"挨拶"_sj, "こんにちは"_sj};
  const std::string records = text::FormatTeikei(entries);
  const Files old_files = {{"Teikei.dat", records + "bytes after the last record\n"},
                           {"new.tmp", std::nullopt}};
  const Files new_files = {{"Teikei.dat", records}, {"new.tmp", "new"}};

  auto run = [&](const std::string& at, const std::string& log) {
    Child quillet({QUILLET_BINARY, "0"}, [&] {
      auto env = ShimEnv("Quillet", at, log);
      env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
      return env;
    }());
    EXPECT_GT(quillet.pid(), 0);
    Window editor = 0;
    EXPECT_TRUE(testing_support::PollUntil(
        [&] {
          editor = xserver.Find(title);
          return editor && xserver.PidOf(editor) == quillet.pid();
        },
        15000));
    // OK is the editor's default button: Enter saves.
    xserver.Focus(editor);
    xserver.Key(XK_Return);
    bool reported = false;
    EXPECT_TRUE(testing_support::PollUntil(
        [&] {
          Window report = xserver.Find("報告");
          reported = report && xserver.PidOf(report) == quillet.pid();
          return reported || quillet.Ended();
        },
        15000));
    quillet.Kill();
    // Its window gone before the next copy starts.
    EXPECT_TRUE(xserver.WaitGone(title));
    return !reported && quillet.KilledBySignal();
  };
  SweepKills("Quillet", old_files, new_files, run, [&] {
    // The marker only ever follows the whole file.
    if (text::Exists("new.tmp")) {
      EXPECT_EQ(text::ReadAll("Teikei.dat"), records);
    }
  });
}

// The top-level window a process shows; 0 when it shows none.
Window ShownWindowOf(XServer& xserver, Display* x, pid_t pid) {
  for (Window w : testing_support::TopWindows(x))
    if (xserver.PidOf(w) == pid) return w;
  return 0;
}

// Asks a window to close, as its close box does.
void CloseWindow(Display* x, Window w) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, w, False, NoEventMask, &e);
  XFlush(x);
}

// Mirabo's close writes Config.txt and, with the password not to be kept, your.id without it.
TEST_F(KilledSaveTest, MiraboKilledAtEveryStepOfItsClose) {
  XServer xserver;
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const Files old_files = {{"Config.txt", "TAB LOCK=ON\r\nPASSWORD SAVE=OFF\r\n"},
                           {"your.id", "taro\r\nsecret\r\n"}};
  const Files new_files = {{"Config.txt", "TAB LOCK = ON\r\nPASSWORD SAVE = OFF\r\n"},
                           {"your.id", "taro\r\n0\r\n"}};
  auto run = [&](const std::string& at, const std::string& log) {
    const int homepages = CountRequests(sim, "/@taro");
    Child mirabo({MIRABO_BINARY}, ShimEnv("Mirabo", at, log));
    EXPECT_GT(mirabo.pid(), 0);
    // The start-up tick (which reads the files) has run once the homepage is asked for.
    Window main = 0;
    EXPECT_TRUE(testing_support::PollUntil(
        [&] {
          main = ShownWindowOf(xserver, x, mirabo.pid());
          return main && CountRequests(sim, "/@taro") > homepages;
        },
        30000));
    CloseWindow(x, main);
    EXPECT_TRUE(mirabo.Ended(30000));
    return mirabo.KilledBySignal();
  };
  SweepKills("Mirabo", old_files, new_files, run, [] {
    struct stat st;
    if (::stat("your.id", &st) == 0) {
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  });
  XCloseDisplay(x);
}

// Grabbit writes the archive as it arrives, beside the older one, which it replaces only when
// the whole archive is there.
TEST_F(KilledSaveTest, GrabbitKilledAtEveryStepOfItsDownload) {
  const Files old_files = {{"Mirabo.lzh", "an older archive\r\n"}};
  const Files new_files = {{"Mirabo.lzh", hobnest::Sim::Archive()}};
  auto run = [&](const std::string& at, const std::string& log) {
    const int fetches = CountRequests(sim, "/Software/Mirabo.lzh");
    Child grabbit({GRABBIT_BINARY}, ShimEnv("Grabbit", at, log));
    EXPECT_GT(grabbit.pid(), 0);
    // Without a kill it ends its steps once the archive is saved; it is then closed.
    testing_support::PollUntil(
        [&] {
          return grabbit.Ended() || (CountRequests(sim, "/Software/Mirabo.lzh") > fetches &&
                                     text::ReadAll("Mirabo.lzh") == hobnest::Sim::Archive());
        },
        30000);
    const bool killed = grabbit.Ended(at == "0" ? 0 : 30000) && grabbit.KilledBySignal();
    grabbit.Kill();
    return killed;
  };
  SweepKills("Grabbit", old_files, new_files, run);
}

}  // namespace
}  // namespace mirabo::e2e
