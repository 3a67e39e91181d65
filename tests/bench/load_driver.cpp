// A real Mirabo under load for tools/bench/load.sh: the real backend (with the recording shell and
// power service) in the program folder that is the working folder, against a hobnest-sim already
// running on loopback (its port the first argument). The member taro logs in, the status writer
// posts the first status text every WriteInterval minutes (OnlStatus.txt of the folder says
// one), and program tabs open until 32 tabs are in use: homepages in frames and chat rooms whose
// log refreshes every few seconds. Then the program runs for the seconds given (the second
// argument) while the page watcher's ticks are timed.
//
// Prints "load: ready" once every tab has completed its first page, "load: minute N ..." every
// minute with the ticks of that minute, and at the end the status posts made (form submissions
// of the status tab) and the ticks of the whole run. Needs a display (the script's own Xvfb).
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/program.h"
#include "platform/gtk/gtk_platform.h"
#include "tests/e2e/gtk_events.h"
#include "tests/fake/fake_platform.h"
#include "text/hosts.h"

namespace {

constexpr int kTabs = 32;
constexpr int kChatRefreshSeconds = 5;

// The durations of ticks and the gaps between them, in µs.
struct Ticks {
  std::vector<std::int64_t> took;
  std::vector<std::int64_t> gaps;
  std::int64_t last = -1;

  void Add(std::int64_t start, std::int64_t end) {
    took.push_back(end - start);
    if (last >= 0) gaps.push_back(start - last);
    last = start;
  }
  static std::int64_t At(std::vector<std::int64_t> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  }
  std::string Figures() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%zu ticks, took median %lld us, p99 %lld us, max %lld us; gap median %lld ms, "
                  "p99 %lld ms, max %lld ms",
                  took.size(), static_cast<long long>(At(took, 0.5)),
                  static_cast<long long>(At(took, 0.99)), static_cast<long long>(At(took, 1.0)),
                  static_cast<long long>(At(gaps, 0.5) / 1000),
                  static_cast<long long>(At(gaps, 0.99) / 1000),
                  static_cast<long long>(At(gaps, 1.0) / 1000));
    return line;
  }
};

bool PumpUntil(const std::function<bool()>& cond, int ms) { return ::e2e::PumpUntil(cond, ms); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mirabo_load SIM-PORT SECONDS\n");
    return 2;
  }
  const std::string here = std::string("127.0.0.1:") + argv[1];
  const long seconds = std::strtol(argv[2], nullptr, 10);
  fake::Shell shell;
  fake::Power power;
  platform::gtk::RealPlatform real(argc, argv, {shell, power});
  text::Hosts hosts = text::DefaultHosts();
  hosts.site = hosts.homepage = hosts.app = hosts.board = hosts.update = here;
  mirabo::Program program(real.platform(), hosts);
  mirabo::TMain& main = *program.Main;
  main.Show();

  Ticks all, minute;
  auto tick = main.IdleTimer.OnTimer;
  main.IdleTimer.OnTimer = [&] {
    const std::int64_t start = g_get_monotonic_time();
    tick();
    const std::int64_t end = g_get_monotonic_time();
    all.Add(start, end);
    minute.Add(start, end);
  };

  if (!PumpUntil([&] { return main.InitTimer == nullptr && main.WB3->GetDocument(); }, 30000)) {
    std::fprintf(stderr, "load: the home tab did not start\n");
    return 1;
  }
  mirabo::TLogin& login = *program.Login;
  login.PassWord->SetText("taro-pass");
  login.Button1->Click();
  if (!PumpUntil(
          [&] {
            return main.WB2->LocationUrl().find("login_login_e") != std::string::npos &&
                   main.WB2->GetDocument() && main.WB2->tag() == 0;
          },
          30000)) {
    std::fprintf(stderr, "load: the login was not answered\n");
    return 1;
  }

  // The status tab, then the program tabs.
  main.StatusWriteBegin(0);
  const std::string site = "http://" + here;
  const std::vector<std::string> pages = {
      site + "/@taro", site + "/@hanako", site + "/@jiro",
      site + "/chat/room.jsp?id=hanako&refresh=" + std::to_string(kChatRefreshSeconds)};
  for (int i = 0; main.tab_set().slots()[kTabs - 1] == nullptr; ++i) {
    if (main.OpenTab(pages[i % pages.size()], false, "load") < 0) {
      std::fprintf(stderr, "load: tab %d could not be opened\n", i);
      return 1;
    }
  }

  // The status tab's form submissions: the posts made. The page watcher may give a tab a new
  // browser, so the hook is checked every second.
  int posts = 0;
  platform::WebBrowser* hooked = nullptr;
  auto hook = [&] {
    const int slot = main.status_writer().Slot();
    platform::WebBrowser* b = main.tab_set().slots()[slot];
    if (!b || b == hooked) return;
    hooked = b;
    auto inner = b->OnBeforeNavigate2;
    b->OnBeforeNavigate2 = [&posts, inner](platform::WebBrowser& sender, const std::string& url,
                                           bool& cancel) {
      if (inner) inner(sender, url, cancel);
      if (!cancel && url.find("/logs/logs_insert_e.jsp") != std::string::npos) ++posts;
    };
  };
  hook();

  if (!PumpUntil(
          [&] {
            hook();
            for (platform::WebBrowser* b : main.tab_set().slots())
              if (!b || b->tag() != 0 || !b->GetDocument()) return false;
            return true;
          },
          120000)) {
    std::fprintf(stderr, "load: not every tab completed its first page\n");
    return 1;
  }
  std::printf("load: ready, %d tabs\n", kTabs);
  std::fflush(stdout);

  const std::int64_t start = g_get_monotonic_time();
  for (int n = 1; g_get_monotonic_time() - start < seconds * G_USEC_PER_SEC; ++n) {
    const std::int64_t until =
        std::min(start + n * 60 * G_USEC_PER_SEC, start + seconds * G_USEC_PER_SEC);
    PumpUntil(
        [&] {
          hook();
          return g_get_monotonic_time() >= until;
        },
        61000);
    int used = 0;
    for (platform::WebBrowser* b : main.tab_set().slots()) used += b != nullptr;
    std::printf("load: minute %d, %d tabs, %d posts made; %s\n", n, used, posts,
                minute.Figures().c_str());
    std::fflush(stdout);
    minute = Ticks{};
  }
  std::printf("load: posts made %d\n", posts);
  std::printf("load: ticks of the run: %s\n", all.Figures().c_str());
  std::fflush(stdout);
  return 0;
}
