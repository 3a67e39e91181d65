/*
 * Starts GTK, builds the real platform's services in member order, and runs a program so that an
 * exception escaping it ends in an error box rather than a silent exit. The private constructor
 * takes argument pointers that may be null, so both public constructors share it. The GtkStarted
 * member runs StartGtk before any member that needs GTK is built. RunProgram builds the platform
 * first and sends a failure there to standard error, since no display may exist; it then hands the
 * program to Run, whose result becomes the exit status.
 */
#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <stdexcept>

#include "platform/gtk/webkit_engine.h"
#include "text/sjis.h"

namespace platform::gtk {

// When GDK_BACKEND is unset or empty, x11 is tried first and any other backend is the fallback; a
// set value is left to GDK. gtk_init_check returns false instead of aborting when no display
// opens, which lets the caller report it.
void StartGtk(int* argc, char*** argv) {
  const char* named = g_getenv("GDK_BACKEND");
  if (!named || !*named) gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(argc, argv))
    throw std::runtime_error("GTK cannot open a display (is DISPLAY set?)");
}

// As a member initialiser this runs before the members declared after started_ are constructed, so
// they all find GTK initialised.
RealPlatform::GtkStarted::GtkStarted(int* argc, char*** argv) { StartGtk(argc, argv); }

RealPlatform::RealPlatform(GivenServices services, const std::string& data_folder)
    : RealPlatform(nullptr, nullptr, services, data_folder) {}

RealPlatform::RealPlatform(int& argc, char**& argv, GivenServices services,
                           const std::string& data_folder)
    : RealPlatform(&argc, &argv, services, data_folder) {}

// Members are built in declaration order, not the order written here. The http_ handler passes an
// escaped exception to the scheduler, which quits its loops and rethrows it from Run. platform_
// takes references to members that already exist.
RealPlatform::RealPlatform(int* argc, char*** argv, GivenServices services,
                           const std::string& data_folder)
    : started_(argc, argv),
      services_(services),
      help_(std::make_unique<HelpWindow>(services_.shell)),
      http_([this](std::exception_ptr e) { scheduler_.Escaped(e); }),
      browsers_(std::make_unique<WebKitBrowserFactory>(data_folder, &probe_)),
      renderer_(std::make_unique<GtkRenderer>()),
      platform_{scheduler_,      clock_,   dialogs_,       *browsers_,
                services_.shell, pointer_, renderer_.get()} {
  // The optional services are attached through pointers into this object, so platform() stays
  // usable only while this RealPlatform lives.
  platform_.power = &services_.power;
  platform_.idle = &idle_;
  platform_.help = help_.get();
  platform_.http = &http_;
  platform_.screen = &screen_;
  platform_.files = &files_;
}

RealPlatform::~RealPlatform() = default;

int RealPlatform::Run(const std::string& title, const std::function<void()>& program) {
  std::string message;
  try {
    // program normally makes the forms and runs the scheduler's loop; returning normally gives
    // exit status 0.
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

int RunProgram(int& argc, char**& argv, const std::string& title, GivenServices services,
               const std::function<void(RealPlatform&)>& program) {
  std::unique_ptr<RealPlatform> real;
  try {
    // Any member's constructor may throw here, not only StartGtk; with no window to show it, the
    // message goes out as "title: what".
    real = std::make_unique<RealPlatform>(argc, argv, services);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
    return 1;
  }
  // real outlives the call, so the lambda may capture it by reference.
  return real->Run(title, [&] { program(*real); });
}

}  // namespace platform::gtk
