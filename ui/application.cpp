/*
 * Holds the scheduler, an optional renderer and the application-wide state. Anything that draws
 * goes to the renderer only when there is one, so the model also runs without it.
 */
#include "ui/application.h"

#include "ui/form.h"

namespace ui {

Application::Application(Scheduler& scheduler, Renderer* renderer)
    : scheduler_(scheduler), renderer_(renderer) {}

Application::~Application() = default;

bool Application::DispatchKey(const KeyMessage& key) {
  if (OnMessage && OnMessage(key)) return true;
  if (key.form && key.form->actions().HandleShortCut(key)) return true;
  return false;
}

void Application::SetCursor(Cursor cursor) {
  cursor_ = cursor;
  if (renderer_) renderer_->ApplicationCursorChanged(cursor);
}

void Application::Run() {
  if (main_form_) main_form_->Show();
  if (!terminated_) scheduler_.Run();
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  scheduler_.Quit();
}

int Application::TextWidth(const Font& font, const std::string& text) const {
  if (renderer_) return renderer_->TextWidth(font, text);
  // A negative height is taken as pixels, and a positive one is scaled by five sixths, rounded:
  // height 12 gives 10, so four bytes measure 20.
  const int pixels = font.height < 0 ? -font.height : (font.height * 5 + 3) / 6;
  return static_cast<int>(text.size()) * pixels / 2;
}

void Application::Popup(Menu& menu) {
  last_popup_ = &menu;
  if (renderer_) renderer_->Popup(menu);
}

}  // namespace ui
