// The real platform: GTK and WebKitGTK on the desktop. A program's main() makes one (through
// RunProgram) with the desktop's shell and logind's power service, and hands platform() to the
// program; end-to-end tests make one with services of their own that only record what they are
// asked: nothing the program opens reaches the desktop (the help viewer's links out included) and
// nothing is ever switched off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/curl_http.h"
#include "platform/gtk/gtk_renderer.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/help_window.h"
#include "platform/gtk/idle_monitor.h"
#include "platform/gtk/screen_shapes.h"
#include "platform/gtk/webkit_engine.h"
#include "platform/platform.h"

namespace platform::gtk {

// Initialises GTK on a display; throws std::runtime_error when there is none. The programs place,
// stack and shape their own windows, which only X11 allows, so X11 comes first (through XWayland
// on a Wayland session) unless the member's environment names a backend in GDK_BACKEND.
void StartGtk(int* argc, char*** argv);

// The services the caller gives the platform, which it keeps for its whole life.
struct GivenServices {
  platform::Shell& shell;
  platform::Power& power;
};

class RealPlatform {
 public:
  // Initialises GTK (throws std::runtime_error when there is no display). data_folder: where
  // the browser engine may keep its cache; empty keeps everything in memory.
  explicit RealPlatform(GivenServices services, const std::string& data_folder = std::string());
  // The same, with main()'s arguments for GTK (which takes its own options, like --display,
  // out of them).
  RealPlatform(int& argc, char**& argv, GivenServices services,
               const std::string& data_folder = std::string());
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  platform::Platform& platform() { return platform_; }

  // Runs a program on this platform: its start (the forms made) and its loop. An exception that
  // escapes either is shown as the framework shows one (GtkDialogs::ShowException, captioned
  // with the application's title), since a member who started the program from the desktop
  // sees no standard error. The process's exit status: 0, or 1 after such a failure.
  int Run(const std::string& title, const std::function<void()>& program);

  GlibScheduler& scheduler() { return scheduler_; }
  RealClock& clock() { return clock_; }
  GtkDialogs& dialogs() { return dialogs_; }
  GdkPointer& pointer() { return pointer_; }
  platform::Shell& shell() { return services_.shell; }
  platform::Power& power() { return services_.power; }
  WebKitBrowserFactory& browsers() { return *browsers_; }
  GtkRenderer& renderer() { return *renderer_; }
  HelpWindow& help() { return *help_; }
  ScreenShapes& screen() { return screen_; }

 private:
  RealPlatform(int* argc, char*** argv, GivenServices services, const std::string& data_folder);

  struct GtkStarted {
    GtkStarted(int* argc, char*** argv);
  };
  SandboxProbe probe_;  // first: bubblewrap runs while GTK and WebKit start
  GtkStarted started_;  // everything below needs GTK
  GlibScheduler scheduler_;
  RealClock clock_;
  GtkDialogs dialogs_;
  GdkPointer pointer_;
  GioFileWatch files_;
  ScreenShapes screen_;
  DesktopIdleMonitor idle_;  // the session bus's, asked only when the sleep watch needs it
  GivenServices services_;
  std::unique_ptr<HelpWindow> help_;  // hands its links out to the given shell
  CurlHttp http_;
  std::unique_ptr<WebKitBrowserFactory> browsers_;
  std::unique_ptr<GtkRenderer> renderer_;
  platform::Platform platform_;
};

// A program's entry: the real platform made from main()'s arguments and the services main()
// gives, and the program run on it (RealPlatform::Run). Without a display there is nowhere to
// show a box; that failure goes to standard error. The process's exit status.
int RunProgram(int& argc, char**& argv, const std::string& title, GivenServices services,
               const std::function<void(RealPlatform&)>& program);

}  // namespace platform::gtk
