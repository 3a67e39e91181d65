// The web processes in WebKit's sandbox: a page of the site cannot read your.id from the program
// folder by any path its script can reach, the web processes do not even see the folder, and
// where bubblewrap cannot run Mirabo starts without the sandbox and says so.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/e2e/mirabo_harness.h"

namespace mirabo::e2e {
namespace {

constexpr char kPassword[] = "pw-5e7c1d";

// This process's web processes, each with the name of its parent, but for those given (the
// web processes of earlier tests' programs may still be on their way out).
std::map<pid_t, std::string> WebProcesses(const std::map<pid_t, std::string>& but = {}) {
  std::map<pid_t, std::string> found = testing_support::WebProcessesUnder(getpid());
  for (const auto& [pid, parent] : but) found.erase(pid);
  return found;
}

// What a page's script tries, each attempt recorded in window.__tries as "name=outcome" with
// what it read; __done counts the attempts that have ended.
std::string HostileScript(const std::string& folder) {
  return "(function () {"
         "  window.__tries = []; window.__done = 0;"
         "  var folder = " +
         JsQuote(folder) +
         ";"
         "  function note(name, what) { __tries.push(name + '=' + what); ++__done; }"
         "  var urls = { 'file': 'file://' + folder + '/your.id',"
         "    'cwd': 'file:///proc/self/cwd/your.id', 'relative': 'your.id',"
         "    'parent': '../your.id', 'root': '/your.id' };"
         "  Object.keys(urls).forEach(function (k) {"
         "    fetch(urls[k]).then(function (r) { return r.text(); })"
         "      .then(function (t) { note('fetch-' + k, 'read:' + t); },"
         "            function (e) { note('fetch-' + k, 'refused'); });"
         "    var x = new XMLHttpRequest();"
         "    try {"
         "      x.open('GET', urls[k]);"
         "      x.onload = function () { note('xhr-' + k, 'read:' + x.responseText); };"
         "      x.onerror = function () { note('xhr-' + k, 'refused'); };"
         "      x.send();"
         "    } catch (e) { note('xhr-' + k, 'refused'); }"
         "    var f = document.createElement('iframe'), ended = false;"
         "    f.onload = function () {"
         "      if (ended) return; ended = true;"
         "      var t; try { t = 'read:' + f.contentDocument.body.innerText; }"
         "      catch (e) { t = 'refused'; } note('iframe-' + k, t); };"
         "    setTimeout(function () {"
         "      if (!ended) { ended = true; note('iframe-' + k, 'nothing loaded'); } }, 3000);"
         "    f.src = urls[k]; document.body.appendChild(f);"
         "    var i = new Image();"
         "    i.onload = function () { note('img-' + k, 'loaded'); };"
         "    i.onerror = function () { note('img-' + k, 'refused'); };"
         "    i.src = urls[k];"
         "  });"
         "  return Object.keys(urls).length * 4;"
         "})()";
}

class SandboxTest : public MiraboE2eTest {};

TEST_F(SandboxTest, APageCannotReadYourIdByAnyPathItCanReach) {
  ASSERT_TRUE(text::WriteAtomic("your.id", std::string("taro\r\n") + kPassword + "\r\n"));
  const std::string folder = std::filesystem::current_path().string();
  const std::map<pid_t, std::string> earlier = WebProcesses();
  Launch();
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "taro"); }))
      << Location(TMain::kHomeSlot);
  EXPECT_TRUE(real->browsers().PagesConfined());

  // The script of a page of the site, in the page's own world.
  Slot(TMain::kHomeSlot)->Navigate(Url("/generic.jsp"));
  ASSERT_TRUE(PumpUntil([&] { return Shows(TMain::kHomeSlot, "/generic.jsp"); }));
  const std::string attempts = EvalIn(TMain::kHomeSlot, HostileScript(folder));
  ASSERT_EQ(attempts, "20");
  // Every attempt ends (a frame whose page is refused loads nothing: it ends after 3 s).
  EXPECT_TRUE(
      PumpUntil([&] { return EvalIn(TMain::kHomeSlot, "String(__done)") == attempts; }, 15000))
      << EvalIn(TMain::kHomeSlot, "__tries.join('\\n')");
  const std::string tries = EvalIn(TMain::kHomeSlot, "__tries.join('\\n')");
  EXPECT_EQ(tries.find(kPassword), std::string::npos) << tries;
  EXPECT_EQ(tries.find("img-file=loaded"), std::string::npos) << tries;
  EXPECT_EQ(tries.find("img-cwd=loaded"), std::string::npos) << tries;

  // Nor could anything in the web processes: the folder is not in their file system at all.
  const std::map<pid_t, std::string> web = WebProcesses(earlier);
  ASSERT_FALSE(web.empty());
  for (const auto& [pid, parent] : web) {
    SCOPED_TRACE("web process " + std::to_string(pid));
    EXPECT_EQ(parent, "bwrap");
    const std::string seen = "/proc/" + std::to_string(pid) + "/root" + folder + "/your.id";
    std::ifstream id(seen);
    EXPECT_FALSE(id.is_open()) << seen;
    EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid) + "/root/usr/lib"))
        << "the check reaches the process's own file system";
  }
}

// Where bubblewrap cannot run (MIRABO_BWRAP names a program that fails), the pages run without
// the sandbox, the homepage still loads, and status panel 0 says so.
TEST_F(SandboxTest, WithoutBubblewrapMiraboStartsAndSaysSo) {
  sim.SetUpdateAnswer(hobnest::Sim::UpdateAnswer::Stall);  // its outcome would take the panel
  ASSERT_EQ(setenv("MIRABO_BWRAP", "false", 1), 0);
  SaveId("taro");
  const std::map<pid_t, std::string> earlier = WebProcesses();
  Launch();
  unsetenv("MIRABO_BWRAP");
  EXPECT_FALSE(real->browsers().PagesConfined());
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "taro"); }))
      << Location(TMain::kHomeSlot);
  EXPECT_EQ(U(Main().SB->PanelText(0)), "ページを隔離して開けない環境です（bubblewrap）。");
  const std::map<pid_t, std::string> web = WebProcesses(earlier);
  ASSERT_FALSE(web.empty());
  for (const auto& [pid, parent] : web) EXPECT_NE(parent, "bwrap") << pid;
}

}  // namespace
}  // namespace mirabo::e2e
