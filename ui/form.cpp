/*
 * Holds a top-level window's settings and its show, hide and close steps. Each style setter stores
 * its value and then reports the changed property through Changed. Show creates the renderer's
 * peers on first use. Close runs OnClose, hides the form, and ends the application when this is
 * its main form.
 */
#include "ui/form.h"

#include "ui/application.h"

namespace ui {

Form::Form(Application& app, std::string name)
    : Control(nullptr, Kind::Form, std::move(name)), app_(app) {
  // Starts hidden, so the first Show sees a change and runs OnShow.
  SetVisible(false);
}

Form::~Form() = default;

void Form::SetBorderStyle(BorderStyle b) {
  border_ = b;
  Changed(Prop::Style);
}

void Form::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  Changed(Prop::Style);
}

void Form::SetPosition(FormPosition p) {
  position_ = p;
  Changed(Prop::Position);
}

void Form::SetMaximized(bool on) {
  // Only this setter skips an unchanged value; the others report a change every time.
  if (maximized_ == on) return;
  maximized_ = on;
  Changed(Prop::WindowState);
}

void Form::SetIcon(std::string ico_bytes) {
  icon_ = std::move(ico_bytes);
  Changed(Prop::Icon);
}

void Form::SetRegion(std::optional<std::vector<Rect>> region) {
  region_ = std::move(region);
  Changed(Prop::Region);
}

// Keeps the current left and top.
void Form::SetClientSize(int w, int h) { SetBounds({left(), top(), w, h}); }

Menu& Form::CreateMainMenu(std::string name) {
  main_menu_ = std::make_unique<Menu>(std::move(name));
  return *main_menu_;
}

Menu& Form::CreatePopupMenu(std::string name) {
  popup_menu_ = std::make_unique<Menu>(std::move(name));
  return *popup_menu_;
}

void Form::Show() {
  if (!peer()) AttachPeers();
  bool was = visible();
  SetVisible(true);
  // An already visible form only comes to the front, and OnShow does not run again.
  if (was) Changed(Prop::Front);
  if (!was && OnShow) OnShow();
}

void Form::Hide() { SetVisible(false); }

void Form::Close() {
  if (OnClose) OnClose();
  Hide();
  if (app_.main_form() == this) app_.Terminate();
}

// Depth first, the form itself checked before its children in order; returns the first default
// button found.
static Button* FindDefault(Control& c) {
  if (auto* b = dynamic_cast<Button*>(&c); b && b->is_default()) return b;
  for (auto& child : c.children())
    if (Button* b = FindDefault(*child)) return b;
  return nullptr;
}

bool Form::PressDefault() {
  Button* b = FindDefault(*this);
  // Only that first default button counts: if it is disabled or not showing, no later default
  // button is tried.
  if (!b || !b->enabled() || !b->Showing()) return false;
  b->Click();
  return true;
}

}  // namespace ui
