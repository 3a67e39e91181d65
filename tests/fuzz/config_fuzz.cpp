// Config.txt: the main window's settings read from any bytes.
#include <string>

#include "browser/shell/settings.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const mirabo::ConfigFile f = mirabo::ParseConfigFile(bytes);
  // Spaces never matter: the text without them reads the same.
  std::string packed;
  for (char c : bytes)
    if (c != ' ') packed += c;
  const mirabo::ConfigFile g = mirabo::ParseConfigFile(packed);
  FUZZ_CHECK(f.tab_lock == g.tab_lock && f.password_save == g.password_save);
  FUZZ_CHECK(f.base_panel_off == g.base_panel_off && f.skin_off == g.skin_off);
  FUZZ_CHECK(f.addin_auto_off == g.addin_auto_off && f.tab_panel_off == g.tab_panel_off);
  return 0;
}
