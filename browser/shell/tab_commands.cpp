// The main window's tab commands and the handlers its browsers carry: a new tab, closing the
// active tab, the close button's state and the change of the active tab. The tab set itself is
// shell/tab_set.*.
#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/program.h"

namespace mirabo {

void TMain::Bind(platform::WebBrowser& b, Set set) {
  using platform::WebBrowser;
  b.OnEngineEvent = [this](WebBrowser&) { watcher_pace_.Wake(); };
  b.OnBeforeNavigate2 = [this](WebBrowser& s, const std::string& url, bool& cancel) {
    WBBeforeNavigate2(s, url, cancel);
  };
  if (set == Set::NavigationRules) return;
  if (set == Set::OpenTab) {
    b.OnNewWindow2 = [this](WebBrowser& s, WebBrowser*& w, bool& c) { WBNewWindow2b(s, w, c); };
  } else {
    b.OnNewWindow2 = [this](WebBrowser& s, WebBrowser*& w, bool& c) { WBNewWindow2(s, w, c); };
  }
  if (set != Set::SiteDesign) {
    b.OnDocumentComplete = [this](WebBrowser& s, platform::Document* d, const std::string& u) {
      WBDocumentComplete(s, d, u);
    };
  }
  if (set == Set::OpenTab || set == Set::Full) {
    b.OnTitleChange = [this](WebBrowser& s, const std::string& t) { WBTitleChange(s, t); };
    b.OnProgressChange = [this](WebBrowser& s, int p, int max) { WBProgressChange(s, p, max); };
  }
}

bool TMain::IsStatusBrowser(const platform::WebBrowser* b) const {
  return b && status_writer_->Browser() == b;
}

void TMain::DoNewTabExecute() {
  if (!PageAdd->enabled()) return;
  OpenTab(MemberHomepage(), false, "DoNewTabExecute");
}

void TMain::DoDeleteTabExecute() {
  // The page watcher walks the same table: it waits while the tab closes.
  IdleTimer.SetEnabled(false);
  try {
    tab_set_->DeleteActiveTab();
  } catch (...) {
    // Closing a tab reports nothing; the watcher comes back on below in every case.
  }
  IdleTimer.SetEnabled(true);
}

void TMain::BeforeDoDeleteExecute() {
  if (PageClose->enabled()) actions().Find("DoDeleteTab")->Execute();
}

void TMain::UpdatePageClose() {
  ui::TabSheet* active = ScreenTab->active_page();
  bool fixed = active == TabSheetHobnest || active == TabSheetMyHome;
  platform::WebBrowser* status_browser = status_writer_->Browser();
  bool status = status_browser && status_browser->parent() == active;
  PageClose->SetEnabled(!fixed && !status);
}

void TMain::ScreenTabChange() {
  refused_login_sheet_ = {};  // the member picked a tab
  UpdatePageClose();
  platform::WebBrowser* site = tab_set_->slots()[kSiteSlot];
  if (ScreenTab->active_page() == TabSheetHobnest && site && site->LocationUrl() == "about:blank")
    prog_.Login->Show();
}

}  // namespace mirabo
