// The display backend the programs choose on a Wayland session: X11 (through XWayland), since
// they place, stack and shape their own windows; the backend the member's environment names
// wins. A headless Weston gives the test a real Wayland session beside the virtual X display.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/e2e/gtk_events.h"

namespace {

class WaylandSession {
 public:
  WaylandSession() {
    char tmpl[] = "/tmp/mirabo-wayland-XXXXXX";
    runtime_ = mkdtemp(tmpl);
    chmod(runtime_.c_str(), 0700);
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string socket_arg = "--socket=" + socket_;
    const char* argv[] = {"weston", "--backend=headless-backend.so", socket_arg.c_str(),
                          "--idle-time=0", nullptr};
    GError* error = nullptr;
    started_ =
        g_spawn_async(nullptr, const_cast<char**>(argv), envp.data(),
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &pid_, &error);
    if (error) {
      error_ = error->message;
      g_error_free(error);
    }
  }
  ~WaylandSession() {
    if (started_) {
      // Weston removes its own socket and lock as it ends: wait for it before clearing up.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      g_spawn_close_pid(pid_);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }
  bool Ready() {
    return started_ &&
           e2e::PumpUntil([&] { return std::filesystem::exists(runtime_ + "/" + socket_); }, 10000);
  }
  // What the probe prints, started in this session with the X display still named.
  std::string Probe(const char* gdk_backend) {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + socket_,
                                    std::string("DISPLAY=") + g_getenv("DISPLAY")};
    if (const char* auth = g_getenv("XAUTHORITY")) env.push_back(std::string("XAUTHORITY=") + auth);
    if (gdk_backend) env.push_back(std::string("GDK_BACKEND=") + gdk_backend);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {DISPLAY_BACKEND_BINARY, nullptr};
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), envp.data(), G_SPAWN_STDERR_TO_DEV_NULL,
                      nullptr, nullptr, &out, nullptr, &status, nullptr))
      return "(not started)";
    std::string s = out ? out : "";
    g_free(out);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  const std::string& error() const { return error_; }

 private:
  std::string runtime_;
  std::string socket_ = "mirabo-test";
  GPid pid_ = 0;
  bool started_ = false;
  std::string error_;
};

TEST(DisplayBackendTest, OnAWaylandSessionTheProgramsUseX11UnlessTheEnvironmentNamesABackend) {
  WaylandSession session;
  ASSERT_TRUE(session.Ready()) << "weston: " << session.error();
  EXPECT_EQ(session.Probe(nullptr), "GdkX11Display");
  // The member's own choice is followed (and shows the session really offers Wayland).
  EXPECT_EQ(session.Probe("wayland"), "GdkWaylandDisplay");
  EXPECT_EQ(session.Probe("x11"), "GdkX11Display");
}

}  // namespace
