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
  return platform::gtk::RunProgram(argc, argv, mirabo::kTitle, RunMirabo);
}
