#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <stdexcept>

#include "platform/gtk/webkit_engine.h"
#include "text/sjis.h"

namespace platform::gtk {

void StartGtk(int* argc, char*** argv) {
  const char* named = g_getenv("GDK_BACKEND");
  if (!named || !*named) gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(argc, argv))
    throw std::runtime_error("GTK cannot open a display (is DISPLAY set?)");
}

RealPlatform::GtkStarted::GtkStarted(int* argc, char*** argv) { StartGtk(argc, argv); }

namespace {

std::unique_ptr<platform::Shell> MakeShell(RealPlatform::ShellKind kind,
                                           RecordingShell*& recording) {
  if (kind == RealPlatform::ShellKind::Recording) {
    auto s = std::make_unique<RecordingShell>();
    recording = s.get();
    return s;
  }
  return std::make_unique<DesktopShell>();
}

std::unique_ptr<platform::Power> MakePower(RealPlatform::ShellKind kind,
                                           RecordingPower*& recording) {
  if (kind == RealPlatform::ShellKind::Recording) {
    auto p = std::make_unique<RecordingPower>();
    recording = p.get();
    return p;
  }
  return std::make_unique<LogindPower>();
}

}  // namespace

RealPlatform::RealPlatform(ShellKind shell, const std::string& data_folder)
    : RealPlatform(nullptr, nullptr, shell, data_folder) {}

RealPlatform::RealPlatform(int& argc, char**& argv, ShellKind shell, const std::string& data_folder)
    : RealPlatform(&argc, &argv, shell, data_folder) {}

RealPlatform::RealPlatform(int* argc, char*** argv, ShellKind shell, const std::string& data_folder)
    : started_(argc, argv),
      http_([this](std::exception_ptr e) { scheduler_.Escaped(e); }),
      shell_(MakeShell(shell, recording_)),
      power_(MakePower(shell, recording_power_)),
      browsers_(std::make_unique<WebKitBrowserFactory>(data_folder)),
      renderer_(std::make_unique<GtkRenderer>()),
      platform_{scheduler_, clock_, dialogs_, *browsers_, *shell_, pointer_, renderer_.get()} {
  platform_.power = power_.get();
  platform_.idle = &idle_;
  platform_.http = &http_;
}

RealPlatform::~RealPlatform() = default;

int RealPlatform::Run(const std::string& title, const std::function<void()>& program) {
  std::string message;
  try {
    program();
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  // The program is gone by now, its windows with it. Messages come from the C++ and C
  // libraries and from our own code, in UTF-8.
  dialogs_.ShowException(text::ToSjis(message), title);
  return 1;
}

int RunProgram(int& argc, char**& argv, const std::string& title,
               const std::function<void(RealPlatform&)>& program) {
  std::unique_ptr<RealPlatform> real;
  try {
    real = std::make_unique<RealPlatform>(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
    return 1;
  }
  return real->Run(title, [&] { program(*real); });
}

}  // namespace platform::gtk
