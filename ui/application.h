// The application object: its title, its forms, the renderer, the key hook and the loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/scheduler.h"
#include "ui/types.h"

namespace ui {

class Control;
class Form;
class MenuItem;
class ControlPeer;
class MenuPeer;
class Menu;

// The real backend's side of the model: makes a peer for each control and menu item.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual std::unique_ptr<ControlPeer> CreatePeer(Control& control) = 0;
  virtual std::unique_ptr<MenuPeer> CreateMenuPeer(MenuItem& item) = 0;
  // Shows a form's popup menu at the pointer.
  virtual void Popup(Menu& menu) = 0;
  // How many pixels wide a line of text (Shift-JIS) is drawn in a font.
  virtual int TextWidth(const Font& font, const std::string& text) = 0;
  // The application's cursor changed (Application::SetCursor): shown at once over all of the
  // program's windows.
  virtual void ApplicationCursorChanged(Cursor cursor) = 0;
};

class Application {
 public:
  explicit Application(Scheduler& scheduler, Renderer* renderer = nullptr);
  ~Application();

  Scheduler& scheduler() { return scheduler_; }
  Renderer* renderer() const { return renderer_; }
  // How many pixels wide a line of text (Shift-JIS) is drawn in a font: the renderer's measure;
  // without one, half the font's height a byte (a full-width character is two bytes).
  int TextWidth(const Font& font, const std::string& text) const;

  std::string title;
  std::string help_file;

  // The application-wide cursor (the screen's cursor of the form library). Default: every
  // control shows its own. Any other cursor shows over all of the program's windows, also over
  // controls with a cursor of their own, until it is set again.
  Cursor cursor() const { return cursor_; }
  void SetCursor(Cursor cursor);

  // The application-wide key hook: sees every key-down of the program's windows before it is
  // dispatched; returning true swallows the key.
  std::function<bool(const KeyMessage&)> OnMessage;

  // A key-down from a window: the hook first, then the form's shortcuts. True when handled (the
  // key then goes no further).
  bool DispatchKey(const KeyMessage& key);

  void SetMainForm(Form* form) { main_form_ = form; }
  Form* main_form() const { return main_form_; }

  // Shows a popup menu at the pointer; the menu shown last is kept (null: none yet).
  void Popup(Menu& menu);
  Menu* last_popup() const { return last_popup_; }

  // Shows the main form and runs the loop until Terminate.
  void Run();
  void Terminate();
  bool terminated() const { return terminated_; }

 private:
  Scheduler& scheduler_;
  Renderer* renderer_;
  Form* main_form_ = nullptr;
  Menu* last_popup_ = nullptr;
  bool terminated_ = false;
  Cursor cursor_ = Cursor::Default;
};

}  // namespace ui
