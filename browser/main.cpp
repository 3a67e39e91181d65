// Mirabo's entry: the one place that picks the real backend.
#include "browser/program.h"
#include "platform/gtk/gtk_platform.h"
#include "text/hosts.h"

namespace {

void RunMirabo(platform::gtk::RealPlatform& real) {
  mirabo::Program program(real.platform(), text::LoadHosts());
  program.Run();
}

}  // namespace

int main(int argc, char** argv) {
  // The member's desktop opens what the program hands it, and logind switches the computer off.
  platform::gtk::DesktopShell shell;
  platform::gtk::LogindPower power;
  return platform::gtk::RunProgram(argc, argv, mirabo::kTitle, {shell, power}, RunMirabo);
}
