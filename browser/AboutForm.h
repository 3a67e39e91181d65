// The about box TAboutBox: the product's logo, name, version and copyright line. It is made at
// start-up with the other forms and lives for the whole run; the help menu's "製品情報" shows it
// without a modal loop (showing it again brings it forward) and its OK button hides it again.
// The version check sets its Version label.
#pragma once

#include <string_view>

#include "ui/control.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace mirabo {

class Program;

// The about box's logo: the bytes of a PNG picture, built into the program.
extern const std::string_view kProgramLogo;

class TAboutBox : public ui::Form {
 public:
  explicit TAboutBox(Program& program);

  // --- controls (the form's own names) ---
  ui::Panel* Panel1;
  ui::Image* ProgramIcon;
  ui::Label* ProductName;
  ui::Label* Version;
  ui::Label* Copyright;
  ui::Button* OKButton;
  ui::Timer Timer1;  // designed with the box, never switched on

  void OKButtonClick() { Hide(); }
};

}  // namespace mirabo
