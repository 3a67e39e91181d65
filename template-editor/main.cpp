// Quillet's entry: the one place that picks the real backend.
#include <string>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/single_instance.h"
#include "template-editor/program.h"

namespace {

// argc and argv as GTK left them, its own options taken out.
void RunQuillet(platform::gtk::RealPlatform& real, int argc, char** argv) {
  // The command line's text after the program's name, as the page number is read from it.
  std::string parameters;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) parameters += ' ';
    parameters += argv[i];
  }
  platform::gtk::LockFileInstance marker;
  platform::Platform p = real.platform();
  p.single_instance = &marker;
  quillet::Program program(p, parameters);
  program.Run();
}

}  // namespace

int main(int argc, char** argv) {
  platform::gtk::DesktopShell shell;
  platform::gtk::LogindPower power;
  return platform::gtk::RunProgram(
      argc, argv, quillet::kTitle, {shell, power},
      [&](platform::gtk::RealPlatform& real) { RunQuillet(real, argc, argv); });
}
