// The main window TMain: its control tree, its menus, its timers, and the handlers under their
// designed names. The window composes the subsystems, each a class that owns its state, gets the
// controls, timers and services it drives at construction, and is reached through its accessor:
// the tab set (shell/tab_set.h), the status writer and the sleep watch (presence/), the add-in
// strip (addins/), the template keys (templates/), the version check (update/), the visit list,
// the walkthrough (member/) and, while there is one, the skin object (skins/). A handler that
// belongs to a subsystem forwards to it. The handlers that are the window's own live beside their
// subjects: shell/ (start-up, tab commands, browser events, page watcher, settings), member/
// (login, generated pages, the visit list's editor) and presence/ (online status, shut-down).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "browser/addins/addin_strip.h"
#include "browser/member/saved_id.h"
#include "browser/member/visit_list.h"
#include "browser/member/walkthrough.h"
#include "browser/presence/sleep_watch.h"
#include "browser/presence/status_writer.h"
#include "browser/shell/tab_set.h"
#include "browser/shell/watcher_pace.h"
#include "browser/skins/skin.h"
#include "browser/templates/template_keys.h"
#include "browser/update/version_check.h"
#include "platform/document.h"
#include "platform/services.h"
#include "platform/web_browser.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace mirabo {

class Program;

// The caption an address gives a program tab that has none yet; empty when it says nothing.
std::string CaptionFromAddress(const std::string& address);

class TMain : public ui::Form, private BrowserEvents {
 public:
  // The tab set's page limit and fixed slots, under the window's names.
  static constexpr int kPageLimit = TabSet::kPageLimit;
  static constexpr int kSiteSlot = TabSet::kSiteSlot;
  static constexpr int kHomeSlot = TabSet::kHomeSlot;

  explicit TMain(Program& program);  // builds the window and runs FormCreate
  ~TMain() override;

  Program& program() { return prog_; }

  // --- the subsystems ---
  TabSet& tab_set() { return *tab_set_; }
  StatusWriter& status_writer() { return *status_writer_; }
  SleepWatch& sleep_watch() { return *sleep_watch_; }
  AddInStrip& addin_strip() { return *addin_strip_; }
  TemplateKeys& template_keys() { return *template_keys_; }
  VersionCheck& version_check() { return *version_check_; }
  VisitList& visit_list() { return *visit_list_; }
  Walkthrough& walkthrough() { return *walkthrough_; }
  WatcherPace& watcher_pace() { return watcher_pace_; }

  // --- controls (the form's own names) ---
  ui::Panel* MainArea;
  ui::Panel* Panel1;
  ui::Panel* BasePanel;
  ui::GroupBox* TabPanel;
  ui::Button* PageAdd;
  ui::Button* PageClose;
  ui::CheckBox* cbTabLock;
  ui::GroupBox* LoginPanel;
  ui::Button* ShowLogMng;
  ui::GroupBox* NaviPanel;
  ui::Button* NaviBack;
  ui::Button* NaviNext;
  ui::GroupBox* TeikeiPanel;
  TemplateKeys::Buttons TeikeiButtons;  // F1 .. F6
  ui::Panel* SizeCtrlPanel;
  ui::Button* Button1;
  ui::Panel* ExPanel;
  ui::Panel* AddInPanel;
  ui::StatusBar* SB;
  ui::PageControl* ScreenTab;
  ui::TabSheet* TabSheetHobnest;
  ui::TabSheet* TabSheetMyHome;
  platform::WebBrowser* WB2;
  platform::WebBrowser* WB3;

  // --- menus ---
  ui::Menu* MainMenu1;
  ui::Menu* PopupMenu1;
  ui::MenuItem* Exit1;
  ui::MenuItem* Exit2;
  ui::MenuItem* Skin1;                // "スキン" under "表示"
  ui::MenuItem* Skin2;                // its popup twin
  ui::MenuItem* Windows1;             // "Windowsを終了する", main menu
  ui::MenuItem* Windows2;             // its popup twin
  ui::MenuItem* N13;                  // online status, main menu
  ui::MenuItem* N14;                  // online status, popup menu
  ui::MenuItem* N24;                  // "ステータス編集", main menu
  ui::MenuItem* N15;                  // its popup twin
  StatusWriter::StatusItems NST{};    // NST01 .. NST05: the five statuses, main menu
  StatusWriter::StatusItems NST_2{};  // NST01_2 .. NST05_2: their popup twins
  // The view and settings menus; each has its popup twin, named with a trailing 2.
  ui::MenuItem* opBasePanel;
  ui::MenuItem* opLoginPanel;
  ui::MenuItem* opNaviPanel;
  ui::MenuItem* opTeikeiPanel;
  ui::MenuItem* opTabPanel;
  ui::MenuItem* opAddIn;
  ui::MenuItem* opPWrm;
  ui::MenuItem* opSKINrm;
  // The help menu "ヘルプ" (Help1) and its popup copy (Help2); the popup items are the twins.
  ui::MenuItem* Help1;
  ui::MenuItem* Help2;
  ui::MenuItem* N2;  // "製品情報" (N17 in the popup)
  ui::MenuItem* N6;  // "ガイドブック" (N18)
  ui::MenuItem* N3;  // "サポート掲示板" (N19)
  ui::MenuItem* N4;  // "最新版の取得" (N20)
  ui::MenuItem* N17;
  ui::MenuItem* N18;
  ui::MenuItem* N19;
  ui::MenuItem* N20;

  // --- timers ---
  std::unique_ptr<ui::Timer> InitTimer;  // destroyed after its one tick
  ui::Timer IdleTimer;
  ui::Timer versionCheckTimer;
  ui::Timer IconActionTimer;
  ui::Timer WalkTimer;
  ui::Timer StatTimer;
  ui::Timer SleepTimer;

  // --- template texts (templates/) ---
  void DoLoadTeikeiExecute() { template_keys_->Load(); }
  bool HandleAppMessage(const ui::KeyMessage& key) { return template_keys_->HandleAppMessage(key); }
  void F1Click(int tag) { template_keys_->EditorButtonClick(tag); }  // the buttons F1 to F6

  // --- the version check (update/) ---
  void DoVersionCheckExecute() { version_check_->Run(); }
  void versionCheckTimerTimer() { actions().Find("DoVersionCheck")->Execute(); }
  // How to get the newest release: the handler of "最新版の取得" in the help menu (N4) and of
  // its popup twin (N20), which come with the help menu.
  void N4Click() { version_check_->ShowHowToGet(); }

  // --- the add-in strip (addins/) ---
  void DoLoadAddInExecute() { addin_strip_->Load(); }
  void AddInClick(int k) { addin_strip_->Click(k); }
  void opAddInClick() { opAddIn->SetChecked(!opAddIn->checked()); }

  // --- skins (skins/) ---
  // The skin object: none when the display cannot shape windows or no skin file exists.
  TSkin* CurrentSkin() const { return skin_.get(); }
  int SkinIndex = -1;  // the skin shown, saved in Config.txt; -1 until one is shown
  void DoLoadSkinExecute();
  void SkinClick(int tag) {
    if (skin_) skin_->SkinClick(tag);
  }
  void IconActionTimerTimer() {
    if (skin_) skin_->IconActionTick();
  }
  void Button1Click() {  // "終了" of SizeCtrlPanel: the skin leaves full screen
    if (skin_) skin_->SetMaximized(false);
  }

  // --- start-up and shut-down ---
  void InitTimerTimer();
  void FormClose();
  void ExitClick();

  // --- tab set (shell/tab_set.h; the commands in shell/tab_commands.cpp) ---
  int FindBlankWB() { return tab_set_->FindBlankWB(); }
  int SlotOfBrowser(const platform::WebBrowser* b) const { return tab_set_->SlotOfBrowser(b); }
  int SlotOfSheet(const ui::TabSheet* sheet) const { return tab_set_->SlotOfSheet(sheet); }
  int OpenTab(const std::string& first_address, bool activate, const std::string& caller,
              const std::string& browser_failure = {}, const std::string& failure_caption = {}) {
    return tab_set_->OpenTab(first_address, activate, caller, browser_failure, failure_caption);
  }
  void RemoveTab(int slot) { tab_set_->RemoveTab(slot); }
  void DoNewTabExecute();
  void DoDeleteTabExecute();
  void BeforeDoDeleteExecute();
  void DoTabLockCheckExecute() { tab_set_->ToggleLock(); }
  void ScreenTabChange();
  void UpdatePageClose();  // the close button's derived state
  bool TabLocked() const { return tab_set_->Locked(); }
  // The browser of the active tab, or null.
  platform::WebBrowser* ActiveBrowser() { return tab_set_->ActiveBrowser(); }
  std::string MemberHomepage() const;  // the own homepage address
  std::string HomepageOf(const std::string& id) const;

  // --- browser events ---
  void WBBeforeNavigate2(platform::WebBrowser& sender, const std::string& url, bool& cancel);
  void WBNewWindow2(platform::WebBrowser& sender, platform::WebBrowser*& new_window, bool& cancel);
  void WBNewWindow2b(platform::WebBrowser& sender, platform::WebBrowser*& new_window, bool& cancel);
  void WBTitleChange(platform::WebBrowser& sender, const std::string& title);
  void WBProgressChange(platform::WebBrowser& sender, int progress, int progress_max);
  void WBDocumentComplete(platform::WebBrowser& sender, platform::Document* document,
                          const std::string& url);
  void GoBackClick();
  void GoNextClick();

  // --- page watcher ---
  void IdleTimerTimer();
  void ScanFrames(platform::Document* document);

  // --- login panel ---
  void ShowLogMngClick();

  // --- settings file and panel layout ---
  void DoSaveConfigExecute();
  void DoLoadConfigExecute();
  void opBasePanelClick();
  void opLoginPanelClick() { FlipPanel(*opLoginPanel, *LoginPanel); }
  void opNaviPanelClick() { FlipPanel(*opNaviPanel, *NaviPanel); }
  void opTeikeiPanelClick() { FlipPanel(*opTeikeiPanel, *TeikeiPanel); }
  void opTabPanelClick() { FlipPanel(*opTabPanel, *TabPanel); }
  void opPWrmClick() { opPWrm->SetChecked(!opPWrm->checked()); }
  void opSKINrmClick() { opSKINrm->SetChecked(!opSKINrm->checked()); }
  void DoFullScreenExecute();
  void SBResize();

  // --- online status (presence/) ---
  void N24Click();  // shows the settings dialog
  // NST01Click .. NST05Click: the status menu items, index 0 .. 4.
  void NSTClick(int index) { status_writer_->Choose(index); }
  void StatusWriteBegin(int index) { status_writer_->Begin(index); }
  void StatTimerTimer() { status_writer_->Tick(); }
  void ReadAvatarCode(platform::Document* document) { status_writer_->ReadAvatarCode(document); }

  // --- the help menu (help/) ---
  void N2Click();  // shows the about box
  void N6Click();  // the guide book at its start
  void N3Click();  // the support board in a new tab

  // --- the visit list (member/visit_list.h; the editor is TVisit) ---
  // "訪問リスト": N10 in the main menu, N11 in the popup menu. Its menus "マイホーム", "日記" and
  // "掲示板" get an item per friend listed there; "リスト編集" (N12, N16) shows the editor.
  ui::MenuItem* N10;
  ui::MenuItem* N11;
  ui::MenuItem* NMyHome;
  ui::MenuItem* NDiary;
  ui::MenuItem* NBBS;
  ui::MenuItem* NMyHome2;
  ui::MenuItem* NDiary2;
  ui::MenuItem* NBBS2;
  ui::MenuItem* N12;
  ui::MenuItem* N16;
  void N12Click();
  void OpenVisitMyHome(int tag) { visit_list_->Open(VisitMenu::MyHome, tag); }
  void OpenVisitDiary(int tag) { visit_list_->Open(VisitMenu::Diary, tag); }
  void OpenVisitBoard(int tag) { visit_list_->Open(VisitMenu::Board, tag); }

  // --- the walkthrough (member/walkthrough.h) ---
  // "補助機能" (Commands1), a main menu that is never shown: "ウォークスルー" (N1) and "GET"
  // (GET1).
  ui::MenuItem* Commands1;
  ui::MenuItem* N1;
  ui::MenuItem* GET1;
  void N1Click() { walkthrough_->Start(); }
  void GET1Click() { walkthrough_->Get(); }
  void WalkTimerTimer() { walkthrough_->Tick(); }

  // --- sleep detection and shut-down (presence/) ---
  void SleepTimerTimer() { sleep_watch_->Tick(); }
  void Windows1Click();
  void DoShutDownExecute();

 private:
  void BuildControls();
  void BuildMenus();
  void BuildHelpMenus();
  void BuildActions();
  void BuildSubsystems();
  void FormCreate();
  void Bind(platform::WebBrowser& browser, Set set) override;  // the browser event handlers
  bool IsStatusBrowser(const platform::WebBrowser* browser) const;
  void BringToFront(ui::TabSheet* sheet, const platform::WebBrowser& sender);
  // The message for a browser that could not be created, captioned with the handler's name.
  void NoBrowserMemory(const char* handler);
  // Repairs or closes the tabs that lost their page and names the tabs still without a caption;
  // true when a browser is starting up or loading, or a page was found lost.
  bool CheckBrowsers();
  void FlipPanel(ui::MenuItem& item, ui::Control& panel);
  void ShowBasePanel(bool shown);
  bool ReplaceFixedBrowser(int slot);

  Program& prog_;
  // The page watcher's pace on IdleTimer; it observes the tab set.
  WatcherPace watcher_pace_{IdleTimer};
  int marker_watch_ = 0;  // the template marker's watch, 0: none
  // your.id as the window found it when it was made, until the start-up tick takes it.
  std::optional<SavedId> saved_at_start_;
  // The subsystems; the tab set first, since the others observe it.
  std::unique_ptr<TabSet> tab_set_;
  std::unique_ptr<StatusWriter> status_writer_;
  std::unique_ptr<SleepWatch> sleep_watch_;
  std::unique_ptr<AddInStrip> addin_strip_;
  std::unique_ptr<TemplateKeys> template_keys_;
  std::unique_ptr<VersionCheck> version_check_;
  std::unique_ptr<VisitList> visit_list_;
  std::unique_ptr<Walkthrough> walkthrough_;
  std::unique_ptr<TSkin> skin_;
  // The tab of a refused duplicate login: it stays in front until the member picks a tab or acts
  // in it (null when there is none).
  ui::ControlRef<ui::TabSheet> refused_login_sheet_;
};

}  // namespace mirabo
