// The help menu of the main window and of its popup copy, and its commands: the about box, the
// guide book at its start, the support board in a new tab, and how to get the newest release.
#include "browser/help/help_menu.h"

#include "browser/AboutForm.h"
#include "browser/MainForm.h"
#include "browser/help/guide.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

std::string SupportBoardAddress(const text::Hosts& hosts) {
  return text::Hosts::Url(hosts.app,
                          "/album/album_read.jsp?seq_no=1&cpg=1&homepage=" + hosts.support);
}

void TMain::BuildHelpMenus() {
  struct Command {
    ui::MenuItem* TMain::*item;
    ui::MenuItem* TMain::*twin;
    const char* name;
    const char* twin_name;
    const char* caption;
    const char* hint;  // the main menu's item only
    void (TMain::*click)();
  };
  const Command commands[] = {
      {&TMain::N2, &TMain::N17, "N2", "N17", "製品情報", "", &TMain::N2Click},
      {&TMain::N6, &TMain::N18, "N6", "N18", "ガイドブック", "Miraboのガイドブックです。",
       &TMain::N6Click},
      {&TMain::N3, &TMain::N19, "N3", "N19", "サポート掲示板", "サポート掲示板を開きます。",
       &TMain::N3Click},
      {&TMain::N4, &TMain::N20, "N4", "N20", "最新版の取得", "最新版の取得方法について説明。",
       &TMain::N4Click},
  };
  Help1 = MainMenu1->Add("Help1", "ヘルプ"_sj);
  Help2 = PopupMenu1->Add("Help2", "ヘルプ"_sj);
  for (const Command& c : commands) {
    ui::MenuItem* item = this->*c.item = Help1->Add(c.name, text::ToSjis(c.caption));
    item->SetHint(text::ToSjis(c.hint));
    auto click = c.click;
    item->SetOnClick([this, click](ui::MenuItem&) { (this->*click)(); });
    item->Twin(*(this->*c.twin = Help2->Add(c.twin_name, text::ToSjis(c.caption))));
  }
}

void TMain::N2Click() { prog_.AboutBox->Show(); }

void TMain::N6Click() { OpenGuide(prog_, kGuideStart); }

void TMain::N3Click() {
  actions().Find("DoNewTab")->Execute();
  // The last tab: the one just opened, or, when the tab set was full, the 32nd.
  const int last = tab_set_->Count() - 1;
  if (last <= kHomeSlot) return;  // only the two fixed tabs: no tab was added
  tab_set_->slots()[last]->Navigate(SupportBoardAddress(prog_.hosts));
}

}  // namespace mirabo
