// Starts GTK as the programs do and prints which kind of display it opened (the end-to-end tests
// run it under a Wayland session to see which backend the programs choose).
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>

#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  try {
    platform::gtk::StartGtk(&argc, &argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%s\n", G_OBJECT_TYPE_NAME(gdk_display_get_default()));
  return 0;
}
