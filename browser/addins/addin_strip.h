// The add-in strip: a picture button for each add-in folder that has an addin.txt, whose click
// starts the add-in's program; a picture that cannot be drawn gives way to the default one; and
// the strip hides itself to a thin edge when asked to, opening while the pointer is over it.
//
// It owns the add-ins it found (what each button starts), their buttons and the pictures the
// member was told of. The main window composes it, gives it the controls it drives and the
// platform services, and forwards its handlers (DoLoadAddInExecute, AddInClick, the page
// watcher's auto-hide step) to it. GUI thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/services.h"
#include "text/files.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace mirabo {

class AddInStrip {
 public:
  // The main window's controls the strip lives in and reports to.
  struct Controls {
    ui::Form& window;           // whose pointer position the auto-hide reads
    ui::Panel& main_area;       // MainArea
    ui::Panel& ex_panel;        // ExPanel: the strip's edge
    ui::Panel& addin_panel;     // AddInPanel: the buttons
    ui::MenuItem& auto_hide;    // opAddIn: "自動的に隠す"
    ui::StatusBar& status_bar;  // SB
  };
  struct Entry {
    // What the shell opens, as addin.txt stores it: text::LocalPath gives its file name.
    std::string Path;
    std::string Param;  // its parameters
  };

  AddInStrip(const Controls& controls, platform::Dialogs& dialogs, platform::Shell& shell,
             platform::Pointer& pointer);

  // DoLoadAddInExecute: a button for each add-in folder, in the folder listing's order.
  void Load();
  // AddInClick: starts add-in k's program.
  void Click(int k);
  // The renderer could not draw an add-in's picture: the button shows the default one instead,
  // and the status bar names the file (once for each file).
  void PictureFailed(ui::Image& image);
  // The page watcher's step: the strip open or hidden by where the pointer is.
  void AutoHide();

  const std::vector<Entry>& Entries() const { return entries_; }  // index = the button's tag
  const std::vector<ui::Panel*>& Buttons() const { return buttons_; }

 private:
  Controls c_;
  platform::Dialogs& dialogs_;
  platform::Shell& shell_;
  platform::Pointer& pointer_;
  std::vector<Entry> entries_;
  std::vector<ui::Panel*> buttons_;
  std::set<text::FileName> told_pictures_;  // pictures the member was told of
};

}  // namespace mirabo
