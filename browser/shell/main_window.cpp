// The main window: its control tree, menus and actions, its creation, the start-up tick and the
// orderly close.
#include <stdexcept>
#include <string_view>
#include <utility>

#include "browser/AboutForm.h"
#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/OnlStatForm.h"
#include "browser/VisitForm.h"
#include "browser/member/saved_id.h"
#include "browser/program.h"
#include "config.h"
#include "text/sjis.h"
#include "text/teikei.h"

namespace mirabo {

using namespace text::literals;

namespace {

const ui::Color kToolBarGrey = ui::Color::Rgb(60, 60, 60);

using ui::Place;

}  // namespace

TMain::TMain(Program& p)
    : ui::Form(p.app, "Main"),
      // The page watcher waits for the start-up tick, which switches it on: its checks reach
      // the forms made after this one and the member's ID. A box shown while the window is
      // being created runs a nested loop, in which a running watcher would tick.
      IdleTimer(p.platform.scheduler, "IdleTimer", config::kIdleTimerInterval, false),
      versionCheckTimer(p.platform.scheduler, "versionCheckTimer",
                        config::kVersionCheckTimerInterval, true),
      IconActionTimer(p.platform.scheduler, "IconActionTimer", config::kIconActionTimerInterval,
                      false),
      WalkTimer(p.platform.scheduler, "WalkTimer", config::kWalkTimerInterval, false),
      StatTimer(p.platform.scheduler, "StatTimer", config::kStatTimerInterval, false),
      SleepTimer(p.platform.scheduler, "SleepTimer", config::kSleepTimerInterval, false),
      prog_(p) {
  BuildControls();
  BuildMenus();
  BuildActions();
  BuildSubsystems();
  InitTimer = std::make_unique<ui::Timer>(p.platform.scheduler, "InitTimer",
                                          config::kInitTimerInterval, false);
  InitTimer->OnTimer = [this] { InitTimerTimer(); };
  IdleTimer.OnTimer = [this] { IdleTimerTimer(); };
  StatTimer.OnTimer = [this] { StatTimerTimer(); };
  WalkTimer.OnTimer = [this] { WalkTimerTimer(); };
  SleepTimer.OnTimer = [this] { SleepTimerTimer(); };
  versionCheckTimer.OnTimer = [this] { versionCheckTimerTimer(); };
  IconActionTimer.OnTimer = [this] { IconActionTimerTimer(); };
  OnClose = [this] { FormClose(); };
  FormCreate();
}

TMain::~TMain() {
  prog_.app.OnMessage = nullptr;
  prog_.platform.pointer.OnInput = nullptr;
  if (marker_watch_) prog_.platform.files->Stop(marker_watch_);
  tab_set_->RemoveObserver(watcher_pace_);
  // Browsers report to this form's handlers: take them down while the form is whole.
  IdleTimer.SetEnabled(false);
  skin_.reset();  // its pictures sit on this form
  tab_set_->ForgetAll();
  DestroyChild(MainArea);
}

void TMain::BuildControls() {
  SetCaption("Mirabo");
  SetIcon(std::string(kProgramIcon));
  SetClientSize(812, 580);
  SetPosition(ui::FormPosition::DesktopCenter);
  SetColor(ui::Color::Rgb(255, 255, 255));
  SetKeyPreview(true);
  SetFont({"ＭＳ Ｐゴシック"_sj, -12, false, {0, 0, 0}});

  MainArea = Add<ui::Panel>("MainArea");
  MainArea->SetBounds({8, 8, 796, 540});
  MainArea->SetColor(ui::Color::Rgb(254, 245, 233));

  Panel1 = MainArea->Add<ui::Panel>("Panel1");
  Panel1->SetBounds({0, 0, 796, 41});
  Panel1->SetAlign(ui::Align::Top);
  Panel1->SetColor(kToolBarGrey);
  BasePanel = Panel1->Add<ui::Panel>("BasePanel");
  BasePanel->SetBounds({0, 0, 796, 41});
  BasePanel->SetAlign(ui::Align::Top);
  BasePanel->SetColor(kToolBarGrey);

  ui::Font white = font();
  white.color = ui::Color::Rgb(255, 255, 255);
  auto group = [&](const char* name, const std::string& caption, int left, int width) {
    auto* g = Place<ui::GroupBox>(BasePanel, name, caption, {left, 0, width, 41});
    g->SetAlign(ui::Align::Left);
    g->SetColor(kToolBarGrey);
    g->SetFont(white);
    return g;
  };
  auto button = [&](ui::Control* parent, const char* name, const std::string& caption,
                    const std::string& hint, ui::Rect r) {
    auto* b = Place<ui::Button>(parent, name, caption, r);
    b->SetFont(font());
    b->SetHint(hint);
    b->SetShowHint(!hint.empty());
    return b;
  };

  TabPanel = group("TabPanel", "タブ操作"_sj, 0, 176);
  PageAdd = button(TabPanel, "PageAdd", "開く"_sj, "タブを追加（CTRL+ALT+N)"_sj, {4, 14, 52, 22});
  PageAdd->OnClick = [this] { DoNewTabExecute(); };
  PageClose =
      button(TabPanel, "PageClose", "閉じる"_sj, "タブを削除（CTRL+ALT+D)"_sj, {58, 14, 52, 22});
  PageClose->SetEnabled(false);
  PageClose->OnClick = [this] { DoDeleteTabExecute(); };
  cbTabLock = Place<ui::CheckBox>(TabPanel, "cbTabLock", "ロック"_sj, {114, 16, 58, 17});
  cbTabLock->SetFont(white);
  cbTabLock->SetHint("選択中のタブを優先表示(CTRL+ALT+L)"_sj);
  cbTabLock->SetShowHint(true);

  LoginPanel = group("LoginPanel", "", 176, 78);
  ShowLogMng = button(LoginPanel, "ShowLogMng", "ログイン"_sj, "ホブネストにログインします"_sj,
                      {4, 14, 70, 22});
  ShowLogMng->OnClick = [this] { ShowLogMngClick(); };

  NaviPanel = group("NaviPanel", "ナビ"_sj, 254, 136);
  NaviBack = button(NaviPanel, "NaviBack", "もどる"_sj, "ページを一つ戻します"_sj, {4, 14, 62, 22});
  NaviBack->OnClick = [this] { GoBackClick(); };
  NaviNext =
      button(NaviPanel, "NaviNext", "すすむ"_sj, "ページを一つ進めます"_sj, {68, 14, 62, 22});
  NaviNext->OnClick = [this] { GoNextClick(); };

  TeikeiPanel = group("TeikeiPanel", "定型文編集"_sj, 390, 250);
  for (int i = 0; i < text::kTeikeiCount; ++i) {
    const std::string name = "F" + std::to_string(i + 1);
    const std::string key = text::TeikeiKeyName(i);
    TeikeiButtons[i] = Place<ui::Button>(TeikeiPanel, name.c_str(), key, {4 + i * 40, 14, 40, 22});
    TeikeiButtons[i]->SetFont(font());
    TeikeiButtons[i]->SetTag(i);
    TeikeiButtons[i]->SetHint(key + "キーに割り当てる定型文の編集"_sj);
    TeikeiButtons[i]->SetShowHint(true);
    TeikeiButtons[i]->OnClick = [this, i] { F1Click(TeikeiButtons[i]->tag()); };
  }

  SizeCtrlPanel = Place<ui::Panel>(BasePanel, "SizeCtrlPanel", "最大化"_sj, {700, 0, 96, 41});
  SizeCtrlPanel->SetColor(kToolBarGrey);
  SizeCtrlPanel->SetAlign(ui::Align::Right);
  SizeCtrlPanel->SetVisible(false);
  Button1 = Place<ui::Button>(SizeCtrlPanel, "Button1", "終了"_sj, {4, 14, 86, 22});
  Button1->OnClick = [this] { Button1Click(); };

  ExPanel = MainArea->Add<ui::Panel>("ExPanel");
  ExPanel->SetBounds({0, 41, 33, 470});
  ExPanel->SetAlign(ui::Align::Left);
  ExPanel->SetColor(kToolBarGrey);
  AddInPanel = ExPanel->Add<ui::Panel>("AddInPanel");
  AddInPanel->SetBounds({0, 0, 33, 470});
  AddInPanel->SetAlign(ui::Align::Client);
  AddInPanel->SetColor(kToolBarGrey);

  SB = MainArea->Add<ui::StatusBar>("SB");
  SB->SetBounds({0, 521, 796, 19});
  SB->SetAlign(ui::Align::Bottom);
  SB->SetPanelCount(2);
  SB->SetPanelWidth(0, 620);
  SB->SetPanelWidth(1, 30);
  SB->SetPanelText(1, "Document Completed.");
  SB->OnResize = [this] { SBResize(); };
  OnResize = [this] { SBResize(); };

  ScreenTab = MainArea->Add<ui::PageControl>("ScreenTab");
  ScreenTab->SetBounds({33, 41, 763, 480});
  ScreenTab->SetAlign(ui::Align::Client);
  ScreenTab->SetMultiLine(true);
  ScreenTab->OnChange = [this] { ScreenTabChange(); };

  TabSheetHobnest = ScreenTab->Add<ui::TabSheet>("TabSheetHobnest");
  TabSheetHobnest->SetCaption("ホブネスト"_sj);
  TabSheetMyHome = ScreenTab->Add<ui::TabSheet>("TabSheetMyHome");
  TabSheetMyHome->SetCaption("マイホーム"_sj);
  ScreenTab->SetActivePage(TabSheetHobnest);
  BrowserEvents& events = *this;
  tab_set_ = std::make_unique<TabSet>(*ScreenTab, *cbTabLock, prog_.platform.browsers,
                                      prog_.platform.shell, prog_.platform.dialogs, events);
  WB2 = tab_set_->CreateBrowser(TabSheetHobnest, Set::SiteDesign);
  WB3 = tab_set_->CreateBrowser(TabSheetMyHome, Set::HomeDesign);
  if (!WB2 || !WB3) throw std::runtime_error("the browser control cannot be created");
  // The design-time browsers start idle.
  WB2->SetTag(0);
  WB3->SetTag(0);
  // The member's homepage, which the start-up tick opens in the home tab, is fetched while the
  // window is built and shown: the tick's navigation then takes that load over. Without a saved
  // ID the tick asks for one first, and nothing is fetched before.
  saved_at_start_ = ReadSavedId();
  if (saved_at_start_) WB3->Preload(HomepageOf(saved_at_start_->id));
}

void TMain::BuildMenus() {
  MainMenu1 = &CreateMainMenu("MainMenu1");
  PopupMenu1 = &CreatePopupMenu("PopupMenu1");

  ui::MenuItem* file = MainMenu1->Add("File1", "ファイル"_sj);
  Windows1 = file->Add("Windows1", "Windowsを終了する"_sj);
  Windows1->SetOnClick([this](ui::MenuItem&) { Windows1Click(); });
  Exit1 = file->Add("Exit1", "Ｍｉｒａｂｏを終了する"_sj);
  Exit1->SetOnClick([this](ui::MenuItem&) { ExitClick(); });

  // The view and settings menus, built once for each menu; the popup's items are the twins.
  struct Command {
    ui::MenuItem* TMain::*field;
    const char* name;
    const char* caption;
    bool checked;
    void (TMain::*click)();
  };
  const Command view[] = {
      {&TMain::opLoginPanel, "opLoginPanel", "ログインボタン", true, &TMain::opLoginPanelClick},
      {&TMain::opNaviPanel, "opNaviPanel", "ナビパネル", true, &TMain::opNaviPanelClick},
      {&TMain::opTeikeiPanel, "opTeikeiPanel", "定型文編集パネル", true,
       &TMain::opTeikeiPanelClick},
      {&TMain::opTabPanel, "opTabPanel", "タブ操作パネル", true, &TMain::opTabPanelClick},
  };
  const Command settings[] = {
      {&TMain::opPWrm, "opPWrm", "終了時にパスワード情報を保存しない", false, &TMain::opPWrmClick},
      {&TMain::opSKINrm, "opSKINrm", "終了時にスキン情報を保存しない", false,
       &TMain::opSKINrmClick},
  };
  auto add = [this](ui::MenuItem* parent, const Command& c, bool twin) {
    ui::MenuItem* item =
        parent->Add(std::string(c.name) + (twin ? "2" : ""), text::ToSjis(c.caption));
    if (twin) {
      (this->*c.field)->Twin(*item);
    } else {
      this->*c.field = item;
      item->SetChecked(c.checked);
      auto click = c.click;
      item->SetOnClick([this, click](ui::MenuItem&) { (this->*click)(); });
    }
  };
  for (bool twin : {false, true}) {
    ui::Menu* menu = twin ? PopupMenu1 : MainMenu1;
    std::string suffix = twin ? "2" : "";
    ui::MenuItem* viewMenu = menu->Add("View" + suffix, "表示"_sj);
    ui::MenuItem* base = viewMenu->Add("Base" + suffix, "基本機能"_sj);
    add(base, {&TMain::opBasePanel, "opBasePanel", "表示しない", false, &TMain::opBasePanelClick},
        twin);
    for (const Command& c : view) add(viewMenu, c, twin);
    ui::MenuItem* addins = viewMenu->Add("AddIn" + suffix, "アドイン"_sj);
    opAddIn = twin ? opAddIn : addins->Add("opAddIn", "自動的に隠す"_sj);
    if (twin)
      opAddIn->Twin(*addins->Add("opAddIn2", "自動的に隠す"_sj));
    else
      opAddIn->SetOnClick([this](ui::MenuItem&) { opAddInClick(); });
    // The skins: an item per skin file comes with the skin object.
    ui::MenuItem* skins = viewMenu->Add("Skin" + std::string(twin ? "2" : "1"), "スキン"_sj);
    (twin ? Skin2 : Skin1) = skins;
    if (twin) Skin1->Twin(*Skin2);
    ui::MenuItem* settingsMenu = menu->Add("Settings" + suffix, "設定"_sj);
    for (const Command& c : settings) add(settingsMenu, c, twin);
  }

  // The visit list: its three menus get a friend an item from the list, and start disabled.
  N10 = MainMenu1->Add("N10", "訪問リスト"_sj);
  NMyHome = N10->Add("NMyHome", "マイホーム"_sj);
  NDiary = N10->Add("NDiary", "日記"_sj);
  NBBS = N10->Add("NBBS", "掲示板"_sj);
  N12 = N10->Add("N12", "リスト編集"_sj);
  N12->SetOnClick([this](ui::MenuItem&) { N12Click(); });
  N11 = PopupMenu1->Add("N11", "訪問リスト"_sj);
  NMyHome2 = N11->Add("NMyHome2", "マイホーム"_sj);
  NDiary2 = N11->Add("NDiary2", "日記"_sj);
  NBBS2 = N11->Add("NBBS2", "掲示板"_sj);
  N16 = N11->Add("N16", "リスト編集"_sj);
  NMyHome->Twin(*NMyHome2);
  NDiary->Twin(*NDiary2);
  NBBS->Twin(*NBBS2);
  N12->Twin(*N16);
  for (ui::MenuItem* menu : {NMyHome, NDiary, NBBS}) menu->SetEnabled(false);

  // The online status menus; the status items get their captions from the settings.
  N13 = MainMenu1->Add("N13", "オンラインテータス"_sj);
  N13->SetEnabled(false);
  N24 = N13->Add("N24", "ステータス編集"_sj);
  N24->SetOnClick([this](ui::MenuItem&) { N24Click(); });
  N13->AddSeparator();
  for (int i = 0; i < static_cast<int>(NST.size()); ++i) {
    NST[i] = N13->Add("NST0" + std::to_string(i + 1), "");
    NST[i]->SetOnClick([this, i](ui::MenuItem&) { NSTClick(i); });
  }
  NST[4]->SetEnabled(false);  // the asleep status: only while the sleep detection chose it

  ui::MenuItem* file2 = PopupMenu1->Add("File2", "ファイル"_sj);
  Windows2 = file2->Add("Windows2", "Windowsを終了する"_sj);
  Windows1->Twin(*Windows2);
  N14 = PopupMenu1->Add("N14", "オンラインステータス"_sj);
  N14->SetEnabled(false);
  N15 = N14->Add("N15", "ステータス編集"_sj);
  N24->Twin(*N15);
  N14->AddSeparator();
  for (int i = 0; i < static_cast<int>(NST_2.size()); ++i) {
    NST_2[i] = N14->Add("NST0" + std::to_string(i + 1) + "_2", "");
    NST[i]->Twin(*NST_2[i]);
  }
  // The walkthrough's commands: hidden as designed, without shortcuts.
  Commands1 = MainMenu1->Add("Commands1", "補助機能"_sj);
  Commands1->SetVisible(false);
  N1 = Commands1->Add("N1", "ウォークスルー"_sj);
  N1->SetOnClick([this](ui::MenuItem&) { N1Click(); });
  GET1 = Commands1->Add("GET1", "GET");
  GET1->SetOnClick([this](ui::MenuItem&) { GET1Click(); });

  BuildHelpMenus();  // the main menu's last, and the popup's last before its exit line
  PopupMenu1->root().AddSeparator();
  Exit2 = PopupMenu1->Add("Exit2", "Miraboを終了する"_sj);
  Exit2->SetOnClick([this](ui::MenuItem&) { ExitClick(); });
}

void TMain::BuildActions() {
  const std::pair<const char*, void (TMain::*)()> list[] = {
      {"DoNewTab", &TMain::DoNewTabExecute},
      {"DoDeleteTab", &TMain::DoDeleteTabExecute},
      {"BeforeDoDelete", &TMain::BeforeDoDeleteExecute},
      {"DoTabLockCheck", &TMain::DoTabLockCheckExecute},
      {"DoFullScreen", &TMain::DoFullScreenExecute},
      {"DoLoadTeikei", &TMain::DoLoadTeikeiExecute},
      {"DoLoadAddIn", &TMain::DoLoadAddInExecute},
      {"DoSaveConfig", &TMain::DoSaveConfigExecute},
      {"DoLoadConfig", &TMain::DoLoadConfigExecute},
      {"DoShutDown", &TMain::DoShutDownExecute},
      {"DoVersionCheck", &TMain::DoVersionCheckExecute},
      {"DoLoadSkin", &TMain::DoLoadSkinExecute},
  };
  for (const auto& [name, handler] : list) {
    ui::ShortCut shortcut;  // the keyboard table's, when it has one for the action
    for (const config::KeyBinding& k : config::kKeys)
      if (k.action && std::string_view(k.action) == name)
        shortcut = {k.key, k.ctrl, k.alt, k.shift};
    actions().Add(name, shortcut)->OnExecute = [this, handler = handler] { (this->*handler)(); };
  }
}

void TMain::BuildSubsystems() {
  platform::Platform& p = prog_.platform;
  status_writer_ = std::make_unique<StatusWriter>(prog_, *tab_set_, StatTimer, NST,
                                                  *actions().Find("DoDeleteTab"));
  sleep_watch_ = std::make_unique<SleepWatch>(prog_, p.pointer, p.idle, p.clock, SleepTimer, *SB,
                                              *status_writer_);
  addin_strip_ = std::make_unique<AddInStrip>(
      AddInStrip::Controls{*this, *MainArea, *ExPanel, *AddInPanel, *opAddIn, *SB}, p.dialogs,
      p.shell, p.pointer);
  template_keys_ =
      std::make_unique<TemplateKeys>(TemplateKeys::Controls{*this, TeikeiButtons, *TeikeiPanel, *SB,
                                                            *actions().Find("DoLoadTeikei")},
                                     prog_.app, *tab_set_, p.clock, p.dialogs, p.shell);
  // The about box is made after this window: its Version label is looked up when a check runs.
  auto about_version = [this](const std::string& version) {
    ui::Label* label = prog_.AboutBox ? prog_.AboutBox->FindAs<ui::Label>("Version") : nullptr;
    if (label) label->SetCaption(version);
  };
  version_check_ = std::make_unique<VersionCheck>(VersionCheck::Targets{*this, *SB, about_version},
                                                  p.http, p.dialogs, prog_.hosts.update);
  visit_list_ = std::make_unique<VisitList>(
      VisitList::Menus{{NMyHome, NDiary, NBBS}, {NMyHome2, NDiary2, NBBS2}}, *SB, *tab_set_,
      prog_.hosts, p.dialogs);
  walkthrough_ = std::make_unique<Walkthrough>(prog_, *tab_set_, WalkTimer, *SB, prog_.hosts,
                                               p.http, p.dialogs);
  tab_set_->AddObserver(watcher_pace_);
  p.pointer.OnInput = [this] { watcher_pace_.Wake(); };
  // Quillet makes the template marker when it has saved: its coming wakes the watcher, so the
  // templates reload within a 60 ms tick even while all was quiet.
  if (p.files)
    marker_watch_ = p.files->Watch(text::kTeikeiMarker, [this] { watcher_pace_.Wake(); });
}

void TMain::FormCreate() {
  prog_.app.OnMessage = [this](const ui::KeyMessage& key) { return HandleAppMessage(key); };
  tab_set_->Put(kSiteSlot, WB2);
  tab_set_->Put(kHomeSlot, WB3);
  MainArea->SetBounds({0, 0, MainArea->width(), MainArea->height()});
  MainArea->SetAlign(ui::Align::Client);
  SetClientSize(720, 550);
  actions().Find("DoLoadTeikei")->Execute();
  actions().Find("DoLoadAddIn")->Execute();
  // Skins only where the display can shape a window.
  if (prog_.platform.screen && prog_.platform.screen->CanShapeWindows())
    actions().Find("DoLoadSkin")->Execute();
  else
    Skin1->SetEnabled(false);
  InitTimer->SetEnabled(true);
  // The sleep watch's minute count starts at 0 with the watch.
}

void TMain::InitTimerTimer() {
  // Off first: the ID box below runs a nested loop, in which a second tick must not come.
  InitTimer->SetEnabled(false);
  TLogin& login = *prog_.Login;
  if (std::optional<SavedId> saved = std::exchange(saved_at_start_, std::nullopt)) {
    login.UserID->SetText(saved->id);
    login.PassWord->SetText(saved->password);
  } else {
    std::string id =
        prog_.platform.dialogs.InputBox("ホブネストＩＤの入力"_sj, "ＩＤ"_sj, std::string());
    login.UserID->SetText(id);
    WriteSavedId(id, "0");  // if it cannot be written, the ID lives until the program ends
  }
  tab_set_->slots()[kSiteSlot]->Navigate("about:blank");
  tab_set_->slots()[kHomeSlot]->Navigate(MemberHomepage());
  ScreenTab->SetActivePage(TabSheetMyHome);
  UpdatePageClose();
  actions().Find("DoLoadConfig")->Execute();
  actions().Find("DoVersionCheck")->Execute();
  // Where the system cannot confine the pages, they run as before, and the member is told once
  // (an outcome of the version check that comes later takes the panel, as any later message).
  if (!prog_.platform.browsers.PagesConfined())
    SB->SetPanelText(0, "ページを隔離して開けない環境です（bubblewrap）。"_sj);
  prog_.Visit->LoadVisitList();
  prog_.OnlStat->LoadSettings();
  // Everything the page watcher looks at is there now.
  IdleTimer.SetEnabled(true);
  InitTimer.reset();
}

void TMain::FormClose() {
  actions().Find("DoSaveConfig")->Execute();
  // The skin goes, and the window gets its whole rectangle back.
  skin_.reset();
}

void TMain::DoLoadSkinExecute() {
  skin_.reset();
  platform::Platform& p = prog_.platform;
  skin_ = std::make_unique<TSkin>(
      TSkin::Controls{*this, *MainArea, *BasePanel, *ExPanel, *AddInPanel, *SizeCtrlPanel, *Skin1,
                      *Skin2, *PopupMenu1, IconActionTimer, SkinIndex},
      TSkin::Services{prog_.app, p.pointer, *p.screen, p.dialogs});
  if (!skin_->ListSkins()) {
    Skin1->SetEnabled(false);
    skin_.reset();
    return;
  }
  skin_->AddMenuItems();
}

void TMain::ExitClick() { Close(); }

void TMain::ShowLogMngClick() { prog_.Login->Show(); }

std::string TMain::HomepageOf(const std::string& id) const {
  return prog_.hosts.MemberHomepage(id);
}

std::string TMain::MemberHomepage() const { return HomepageOf(prog_.Login->UserID->text()); }

}  // namespace mirabo
