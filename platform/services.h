// The services the programs ask of the platform, besides the controls and the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class Form;
}

namespace platform {

struct LocalTime {
  int year = 2000, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() = 0;  // monotonic
  virtual LocalTime Local() = 0;
  // A plain wait on the GUI thread: nothing else runs meanwhile.
  virtual void Sleep(int ms) = 0;
};

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box in a nested loop (timers keep firing).
  virtual Answer MessageBox(const std::string& text, const std::string& caption,
                            Buttons buttons = Buttons::Ok) = 0;
  // An input box; the answer, or empty when cancelled.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& default_text) = 0;
};

struct Point {
  std::int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class Pointer {
 public:
  virtual ~Pointer() = default;
  virtual Point CursorPos() = 0;  // screen coordinates
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Whether the form's window is the active one, and where its client area's origin is on the
  // screen.
  virtual bool IsActive(const ui::Form& form) = 0;
  virtual Point ClientOrigin(const ui::Form& form) = 0;
  // Whether CursorPos follows the pointer across the whole desktop. On a Wayland session the
  // programs' X server (XWayland) sees the pointer only over their own windows, so a member
  // working in other programs looks still.
  virtual bool SeesWholeDesktop() = 0;

  // Raised on the GUI thread when the member acts on one of the program's windows (a key, a
  // button, the wheel, the pointer moving over, into or out of it, the focus coming or going, the
  // window moved or resized), and when the pointer moves anywhere CursorPos follows it. Raised
  // before the program sees the key or the click itself.
  std::function<void()> OnInput;
};

// Tells when a file may have come, changed or gone, so that a program waiting for a file made by
// another program need not look for it again and again.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // From now until Stop with the number it gives, changed runs on the GUI thread soon after
  // something happens to the file (a text::FileName; without a folder, in the current folder),
  // whether or not it exists yet. It only says that a look is worth it: the caller looks.
  virtual int Watch(const std::string& file, std::function<void()> changed) = 0;
  virtual void Stop(int watch) = 0;
};

// What a shaped window needs of the screen, besides the pointer.
class Screen {
 public:
  virtual ~Screen() = default;
  // Whether the display can give windows a shape of their own (ui::Form::SetRegion).
  virtual bool CanShapeWindows() = 0;
  // Shows outlines, one pixel wide, over every window at these screen rectangles, replacing
  // those shown before; none: nothing shown. They take no mouse input.
  virtual void ShowOutlines(const std::vector<ui::Rect>& rects) = 0;
};

// The desktop's own count of how long the session has seen no input, keys or pointer, from
// any program.
class IdleMonitor {
 public:
  virtual ~IdleMonitor() = default;
  // Milliseconds since the member last touched the keyboard or the pointer; nullopt when the
  // desktop cannot say. Asked on the GUI thread; an answer comes at once or not at all.
  virtual std::optional<std::int64_t> IdleMs() = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Starts a program with parameters in the current folder, or opens anything else (an
  // address, a document) with the desktop's default application. false when it failed. A
  // program or document is given by its file name (text::FileName, as text::LocalPath makes it
  // from a stored path); an address and the parameters are the system's text.
  virtual bool Open(const std::string& target, const std::string& parameters) = 0;
};

// The help viewer: shows a topic of a help file, by the topic's context number, in a window of
// its own that lives on its own (platform/help_book.h says where a help file's pages are). The
// help file is a file name (text::FileName, as text::LocalPath makes it from the application's
// help file name); a name without a folder is in the current folder. Whether the file and the
// topic exist is not the caller's concern: the viewer reports a missing one in its window, and
// the program goes on.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Shows the topic; while the viewer's window is open, it comes forward at the new topic.
  virtual void ShowTopic(const std::string& help_file, int context) = 0;
  // The program that asked has ended: the viewer's window closes.
  virtual void Quit() = 0;
};

// A named marker that one process at a time holds while it runs. The system frees it when the
// holder ends, however it ends, so a crash never keeps the next start out.
class SingleInstance {
 public:
  enum class Result {
    Acquired,       // this process holds the marker now
    HeldElsewhere,  // another running process holds it
    Failed,         // the marker cannot be made at all
  };
  virtual ~SingleInstance() = default;
  virtual Result Acquire(const std::string& name) = 0;
  // Gives up a marker this process holds (nothing when it holds none of that name).
  virtual void Release(const std::string& name) = 0;
};

// Switching the computer off.
class Power {
 public:
  virtual ~Power() = default;
  // Asks the system to end the session, shut down and switch the power off, as the logged-in
  // user and without asking anything. true when the system took the request; false when it
  // refused it or could not be asked.
  virtual bool PowerOff() = 0;
};

}  // namespace platform
