// Config.txt as the main window reads it at start-up (TMain::DoLoadConfigExecute).
#pragma once

#include <optional>
#include <string_view>

namespace mirabo {

// What the file's text says. Its spaces are taken out first; then each key is looked for
// anywhere in what is left, and a switch is on only when "ON" follows its "=".
struct ConfigFile {
  std::optional<bool> tab_lock;       // TAB LOCK = ON | OFF
  std::optional<bool> password_save;  // PASSWORD SAVE = ON | OFF
  bool base_panel_off = false;        // BASE PANEL = OFF
  bool login_panel_off = false;       // LOGIN PANEL = OFF
  bool teikei_panel_off = false;      // TEIKEI PANEL = OFF
  bool tab_panel_off = false;         // TAB PANEL = OFF
  bool navi_panel_off = false;        // NAVI PANEL = OFF
  bool addin_auto_off = false;        // ADDIN PANEL = AUTO OFF
  bool skin_off = false;              // SKIN = OFF
  std::optional<int> skin_index;      // SKIN = [n], when n is a decimal number
};

// head: what was read of the file (its first 1024 bytes, up to a NUL).
ConfigFile ParseConfigFile(std::string_view head);

}  // namespace mirabo
