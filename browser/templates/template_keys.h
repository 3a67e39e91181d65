// The template keys: the six template texts loaded from Teikei.dat, the keys of the key hook
// that insert them (and Enter, a line break) into the focused field of the active tab, the
// template buttons that start the template editor, and the change marker new.tmp that the editor
// leaves for a reload.
//
// It owns the texts (`Teikei`). The main window composes it, gives it its template buttons and
// panel, the status bar, the tab set (for the active tab's browser) and the platform services,
// and forwards its handlers (DoLoadTeikeiExecute, HandleAppMessage, F1Click, the page watcher's
// marker step) to it. The keys are config::kKeys' rows without an action. GUI thread only.
#pragma once

#include <array>

#include "platform/services.h"
#include "text/teikei.h"
#include "ui/action.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"

namespace mirabo {

class TabSet;

class TemplateKeys {
 public:
  using Buttons = std::array<ui::Button*, text::kTeikeiCount>;
  // The main window's controls the texts show in, and the action that reloads them.
  struct Controls {
    ui::Form& window;           // the keys act in this window only
    const Buttons& buttons;     // F1 .. F6: each captioned with its text's title
    ui::GroupBox& panel;        // TeikeiPanel
    ui::StatusBar& status_bar;  // SB
    ui::Action& load;           // DoLoadTeikei, run when the marker appears
  };

  TemplateKeys(const Controls& controls, ui::Application& app, const TabSet& tabs,
               platform::Clock& clock, platform::Dialogs& dialogs, platform::Shell& shell);

  // DoLoadTeikeiExecute: the texts from Teikei.dat, their titles on the buttons.
  void Load();
  // HandleAppMessage, the application-wide key hook: true when the key was handled (it then
  // goes no further).
  bool HandleAppMessage(const ui::KeyMessage& key);
  // F1Click: template button `tag` starts the template editor at that text.
  void EditorButtonClick(int tag);
  // The page watcher's step: the editor's change marker reloads the texts.
  void CheckMarker();

  const text::TeikeiEntries& Teikei() const { return teikei_; }

 private:
  void FitButtons();  // the template buttons as wide as their titles

  Controls c_;
  ui::Application& app_;
  const TabSet& tabs_;
  platform::Clock& clock_;
  platform::Dialogs& dialogs_;
  platform::Shell& shell_;
  text::TeikeiEntries teikei_;
};

}  // namespace mirabo
