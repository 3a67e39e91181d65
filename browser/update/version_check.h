// The version check: the release number on the update host compared with this program's, the
// outcome in the first panel of the main window's status bar, and the version texts in the
// window's caption and the about box. It runs at start-up and at every tick of the main
// window's versionCheckTimer; a check waits for the update host on the loop, and its outcome
// appears when the answer has come. Also the advice on getting the newest release (N4Click).
//
// It owns the fetch on its way. The main window composes it, gives it the controls it writes
// and the services, and forwards DoVersionCheckExecute and N4Click to it. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/update/class_internet.h"
#include "platform/http.h"
#include "platform/services.h"
#include "ui/control.h"
#include "ui/form.h"

namespace mirabo {

// This release's number, compared with the update host's.
inline constexpr int kReleaseNumber = 34;

// The update host's answer read as a release number: a decimal integer, white space around it
// ignored; nullopt when it is none.
std::optional<int> ReleaseNumberFrom(std::string_view answer);

class VersionCheck {
 public:
  struct Targets {
    ui::Form& main_window;      // its caption
    ui::StatusBar& status_bar;  // SB: panel 0 takes the outcome
    // Sets the about box's Version label and repaints the box; null while there is none.
    std::function<void(const std::string&)> about_version;
  };

  // update_host: the UPDATE host role's value.
  VersionCheck(const Targets& targets, platform::Http* http, platform::Dialogs& dialogs,
               std::string update_host);
  ~VersionCheck();

  // DoVersionCheckExecute. A check still waiting for the update host is left to finish; the
  // new one then only sets the version texts.
  void Run();
  // N4Click: how to get the newest release.
  void ShowHowToGet();

  // Whether a check waits for the update host.
  bool checking() const { return inet_ != nullptr; }

 private:
  void Opened(bool ok);
  void Read(std::optional<std::string> answer);
  void Finish(const std::string& status);

  Targets t_;
  platform::Http* http_;
  platform::Dialogs& dialogs_;
  std::string update_host_;
  std::unique_ptr<ClassInternet> inet_;
};

}  // namespace mirabo
