// Config.txt, the tool bar's panels, full screen and the status bar's widths.
#include "browser/shell/settings.h"

#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/member/saved_id.h"
#include "browser/program.h"
#include "text/files.h"

namespace mirabo {

namespace {

constexpr const char* kConfigFile = "Config.txt";

}  // namespace

void TMain::DoSaveConfigExecute() {
  std::string out;
  auto line = [&](const char* s) { out += std::string(s) + "\r\n"; };
  line(TabLocked() ? "TAB LOCK = ON" : "TAB LOCK = OFF");
  line(opPWrm->checked() ? "PASSWORD SAVE = OFF" : "PASSWORD SAVE = ON");
  if (opBasePanel->checked()) line("BASE PANEL = OFF");
  if (!opLoginPanel->checked()) line("LOGIN PANEL = OFF");
  if (!opNaviPanel->checked()) line("NAVI PANEL = OFF");
  if (!opTeikeiPanel->checked()) line("TEIKEI PANEL = OFF");
  if (!opTabPanel->checked()) line("TAB PANEL = OFF");
  if (opAddIn->checked()) line("ADDIN PANEL = AUTO OFF");
  if (opSKINrm->checked())
    line("SKIN = OFF");
  else if (CurrentSkin() && SkinIndex >= 0)
    line(("SKIN = [" + std::to_string(SkinIndex) + "]").c_str());
  // A file that cannot be written loses this run's settings; the password is dropped anyway.
  text::WriteAtomic(kConfigFile, out);
  if (opPWrm->checked()) WriteSavedId(prog_.Login->UserID->text(), "0");
}

ConfigFile ParseConfigFile(std::string_view head) {
  std::string t;
  for (char c : head)
    if (c != ' ') t += c;
  auto found = [&](const char* key) { return t.find(key) != std::string::npos; };
  auto switch_after = [&](const char* key) -> std::optional<bool> {
    std::size_t at = t.find(key);
    if (at == std::string::npos) return std::nullopt;
    return t.compare(at + std::char_traits<char>::length(key), 2, "ON") == 0;
  };
  ConfigFile f;
  f.tab_lock = switch_after("TABLOCK=");
  f.password_save = switch_after("PASSWORDSAVE=");
  f.base_panel_off = found("BASEPANEL=OFF");
  f.login_panel_off = found("LOGINPANEL=OFF");
  f.teikei_panel_off = found("TEIKEIPANEL=OFF");
  f.tab_panel_off = found("TABPANEL=OFF");
  f.navi_panel_off = found("NAVIPANEL=OFF");
  f.addin_auto_off = found("ADDINPANEL=AUTOOFF");
  f.skin_off = found("SKIN=OFF");
  // The chosen skin's index; one that is not a decimal number is ignored.
  if (std::size_t at = t.find("SKIN=["); at != std::string::npos) {
    std::size_t from = at + 6, to = t.find(']', from);
    std::string index = t.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (!index.empty() && index.size() <= 9 &&
        index.find_first_not_of("0123456789") == std::string::npos)
      f.skin_index = std::stoi(index);
  }
  return f;
}

void TMain::DoLoadConfigExecute() {
  std::optional<std::string> head = text::ReadHead(kConfigFile, 1024);
  if (!head) return;
  const ConfigFile f = ParseConfigFile(*head);

  if (f.tab_lock) cbTabLock->SetChecked(*f.tab_lock);
  if (f.password_save) opPWrm->SetChecked(!*f.password_save);
  if (f.base_panel_off) {
    opBasePanel->SetChecked(true);
    ShowBasePanel(false);
  }
  // Panels hidden here keep their place in the row.
  struct {
    bool off;
    ui::MenuItem* item;
    ui::Control* panel;
  } panels[] = {{f.login_panel_off, opLoginPanel, LoginPanel},
                {f.teikei_panel_off, opTeikeiPanel, TeikeiPanel},
                {f.tab_panel_off, opTabPanel, TabPanel},
                {f.navi_panel_off, opNaviPanel, NaviPanel}};
  for (auto& p : panels) {
    if (!p.off) continue;
    p.item->SetChecked(false);
    p.panel->SetVisible(false);
  }
  if (f.addin_auto_off) opAddIn->SetChecked(true);
  if (f.skin_off) {
    opSKINrm->SetChecked(true);
    return;
  }
  // The chosen skin is selected as the skin menu does; with no skin object the line is ignored.
  if (f.skin_index && skin_) SkinClick(*f.skin_index);
}

void TMain::FlipPanel(ui::MenuItem& item, ui::Control& panel) {
  item.SetChecked(!item.checked());
  // Moved to the far right first, so a panel shown again lands at the right end of the row.
  panel.SetLeft(2000);
  panel.SetVisible(item.checked());
}

void TMain::ShowBasePanel(bool shown) {
  BasePanel->SetVisible(shown);
  Panel1->SetHeight(shown ? 41 : 12);
}

void TMain::opBasePanelClick() {
  opBasePanel->SetChecked(!opBasePanel->checked());
  ShowBasePanel(!opBasePanel->checked());
}

void TMain::DoFullScreenExecute() {
  ui::Action* action = actions().Find("DoFullScreen");
  // A skinned window has its own full screen; the plain window is maximised. The browser area
  // fills the client area exactly when no skin is shown.
  if (skin_ && MainArea->align() != ui::Align::Client)
    skin_->SetMaximized(!action->checked);
  else
    SetMaximized(!action->checked);
  action->checked = !action->checked;
}

void TMain::SBResize() {
  SB->SetPanelWidth(0, MainArea->width() - 140);
  SB->SetPanelWidth(1, std::max(SB->width() - (MainArea->width() - 140), 0));
}

}  // namespace mirabo
