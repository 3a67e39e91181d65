// Grabbit, the download agent: a small window whose one line tells how the download of the
// newest archive from the update host goes. It works through its steps one every 1500 ms; a step
// that waits for the network finishes when the answer has come, and the next one follows
// 1500 ms after that. The archive lands as "Mirabo.lzh" in the current folder, replaced only when
// all of it has arrived. A test builds a fresh program on the fake platform in a fresh folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "download-agent/download.h"
#include "platform/platform.h"
#include "text/hosts.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace grabbit {

// The application's title, and the window's.
inline constexpr char kTitle[] = "GrabbitWin";

// The program's icon: the bytes of its icon file, built into the program.
extern const std::string_view kProgramIcon;

class Program;

// The window: the progress line and the steps.
class GrabbitWin : public ui::Form {
 public:
  // The steps' states: 0 to 5 in order, then 5 for success or 99 for failure, which stay.
  static constexpr int kSaved = 5;
  static constexpr int kFailed = 99;

  explicit GrabbitWin(Program& program);

  ui::Label* Progress;  // the progress line
  ui::Timer StepTimer;  // one step every 1500 ms
  int state() const { return state_; }

 private:
  void Step();
  // The step is over: the progress text, the next state, and the next step's wait begins.
  void Done(const std::string& progress, int next);

  Program& prog_;
  Download inet_;
  int state_ = 0;
  std::string folder_;  // the current folder, as the download step found it
};

class Program {
 public:
  // The start: the window, its progress line and the fetch; the first step 1500 ms on.
  Program(platform::Platform platform, text::Hosts hosts);
  ~Program();

  // Shows the window and runs the loop until it closes.
  void Run();

  platform::Platform platform;
  text::Hosts hosts;
  ui::Application app;
  std::unique_ptr<GrabbitWin> Window;
};

}  // namespace grabbit
