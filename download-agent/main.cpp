// Grabbit's entry: the one place that picks the real backend.
#include "download-agent/program.h"
#include "platform/gtk/gtk_platform.h"
#include "text/hosts.h"

namespace {

void RunGrabbit(platform::gtk::RealPlatform& real) {
  grabbit::Program program(real.platform(), text::LoadHosts());
  program.Run();
}

}  // namespace

int main(int argc, char** argv) {
  // Grabbit opens nothing and switches nothing off; the platform is made with the desktop's
  // services all the same.
  platform::gtk::DesktopShell shell;
  platform::gtk::LogindPower power;
  return platform::gtk::RunProgram(argc, argv, grabbit::kTitle, {shell, power}, RunGrabbit);
}
