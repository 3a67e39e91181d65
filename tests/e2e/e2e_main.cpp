// The end-to-end tests run the real backend: GTK must be up before any test builds a window, with
// the input method the tests compose with.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GTK's own simple input method in every window and page (and in the programs the tests
  // start): Ctrl+Shift+U begins a composition, hex digits extend it, Enter or space ends it.
  setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "mirabo_e2e: no display; run it under Xvfb (xvfb-run -a)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
