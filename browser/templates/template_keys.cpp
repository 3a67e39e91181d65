#include "browser/templates/template_keys.h"

#include <algorithm>

#include "browser/shell/tab_set.h"
#include "browser/templates/placeholders.h"
#include "config.h"
#include "text/files.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

TemplateKeys::TemplateKeys(const Controls& controls, ui::Application& app, const TabSet& tabs,
                           platform::Clock& clock, platform::Dialogs& dialogs,
                           platform::Shell& shell)
    : c_(controls), app_(app), tabs_(tabs), clock_(clock), dialogs_(dialogs), shell_(shell) {}

void TemplateKeys::Load() {
  text::TeikeiLoad load = text::LoadTeikeiForBrowser();
  teikei_ = load.entries;
  if (load.damaged) c_.status_bar.SetPanelText(0, text::TeikeiDamagedMessage());
  for (int i = 0; i < text::kTeikeiCount; ++i) c_.buttons[i]->SetCaption(teikei_[i].title);
  FitButtons();
}

void TemplateKeys::FitButtons() {
  // Each button as wide as its title needs (at least its designed 40 pixels), side by side; the
  // panel as wide as its buttons (at least its designed 250).
  constexpr int kDesignedWidth = 40, kBorders = 12;
  int left = 4;
  for (ui::Button* b : c_.buttons) {
    const int width = std::max(kDesignedWidth, app_.TextWidth(b->font(), b->caption()) + kBorders);
    b->SetBounds({left, 14, width, 22});
    left += width;
  }
  c_.panel.SetWidth(std::max(250, left + 6));
}

bool TemplateKeys::HandleAppMessage(const ui::KeyMessage& key) {
  // Only the main window's keys: those typed in the program's dialogs and boxes reach them.
  if (key.form != &c_.window || key.alt) return false;
  platform::WebBrowser* browser = tabs_.ActiveBrowser();
  if (!browser) return false;
  for (const config::KeyBinding& k : config::kKeys) {
    if (k.action || k.key != key.key) continue;
    if (k.teikei < 0) {
      browser->InsertText("\n");
    } else {
      // The text goes straight into the focused field; the clipboard stays as the member had it.
      browser->InsertText(ExpandPlaceholders(teikei_[k.teikei].body, clock_.Local()));
    }
    return true;
  }
  return false;
}

void TemplateKeys::EditorButtonClick(int tag) {
  if (tag < 0 || tag >= text::kTeikeiCount) return;
  const text::FileName editor = text::LocalPath("AddIn\\006Quillet\\Quillet.exe");
  if (!text::Exists(editor)) {
    dialogs_.MessageBox("定型文エディタが存在しない為、編集する事はできません。"_sj, "確認"_sj);
    return;
  }
  shell_.Open(editor, std::to_string(tag));
}

void TemplateKeys::CheckMarker() {
  if (!text::Exists(text::kTeikeiMarker)) return;
  c_.load.Execute();
  text::Remove(text::kTeikeiMarker);
}

}  // namespace mirabo
