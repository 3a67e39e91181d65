/*
 * Keeps the table of browser slots gap-free: a browser enters only at the first empty slot, and
 * taking one out shifts every later slot down one place, then tells each observer before the
 * browser and its sheet are destroyed. CreateBrowser and OpenTabAt both mark a new browser busy
 * with tag 1 and bind the main window's handlers through events_. A browser replaced in place by a
 * new window becomes the single retired one, and its tag is reused as a tick count-down.
 * DestroyTab and ReplaceBrowser clear retired_ when they destroy the browser it points to.
 */
#include "browser/shell/tab_set.h"

#include <algorithm>

#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

TabSet::TabSet(ui::PageControl& screen_tab, ui::CheckBox& lock, platform::BrowserFactory& browsers,
               platform::Shell& shell, platform::Dialogs& dialogs, BrowserEvents& events)
    : screen_tab_(screen_tab),
      lock_(lock),
      browsers_(browsers),
      shell_(shell),
      dialogs_(dialogs),
      events_(events) {}

void TabSet::AddObserver(TabSetObserver& observer) { observers_.push_back(&observer); }

void TabSet::RemoveObserver(TabSetObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

// Stops at the first null, which relies on the table having no gaps: with slots 0 to 3 filled and
// 4 empty, the result is 4.
int TabSet::Count() const {
  int n = 0;
  while (n < kPageLimit && slots_[n]) ++n;
  return n;
}

// With no gaps this equals Count(); the message box is shown only when all kPageLimit slots are
// full.
int TabSet::FindBlankWB() {
  for (int i = 0; i < kPageLimit; ++i)
    if (!slots_[i]) return i;
  dialogs_.MessageBox("これ以上ページを開けません。"_sj, "確認::FindBlankWB"_sj);
  return -1;
}

int TabSet::SlotOfBrowser(const platform::WebBrowser* browser) const {
  if (!browser) return -1;
  for (int i = 0; i < kPageLimit; ++i)
    if (slots_[i] && slots_[i] == browser) return i;
  return -1;
}

// Stops at the first empty slot, unlike SlotOfBrowser, which scans them all.
int TabSet::SlotOfSheet(const ui::TabSheet* sheet) const {
  for (int i = 0; i < kPageLimit && slots_[i]; ++i)
    if (slots_[i]->parent() == sheet) return i;
  return -1;
}

platform::WebBrowser* TabSet::ActiveBrowser() const {
  int slot = SlotOfSheet(screen_tab_.active_page());
  return slot < 0 ? nullptr : slots_[slot];
}

// Null for a null browser, or when its parent is not a TabSheet.
ui::TabSheet* TabSet::SheetOf(const platform::WebBrowser* b) {
  return b ? dynamic_cast<ui::TabSheet*>(b->parent()) : nullptr;
}

void TabSet::Activate(const platform::WebBrowser& browser) {
  if (ui::TabSheet* sheet = SheetOf(&browser)) screen_tab_.SetActivePage(sheet);
}

// Yields WB4, then WB5, and so on. NewSheet reads the serial without raising it, so a sheet made
// just before a browser shares its number: TabSheet0 goes with WB4.
std::string TabSet::NextBrowserName() { return "WB" + std::to_string(4 + browser_serial_++); }

ui::TabSheet* TabSet::NewSheet() {
  return screen_tab_.Add<ui::TabSheet>("TabSheet" + std::to_string(browser_serial_));
}

platform::WebBrowser* TabSet::CreateBrowser(ui::TabSheet* sheet, BrowserEvents::Set set,
                                            platform::WebBrowser* related_to) {
  auto* b = platform::WebBrowser::Create(sheet, NextBrowserName(), browsers_, shell_, related_to);
  if (!b) return nullptr;
  // A nonzero tag counts as busy for the page watcher until WBDocumentComplete sets it to 0.
  b->SetTag(1);
  b->SetAlign(ui::Align::Client);
  b->silent = true;
  b->register_as_browser = false;
  b->register_as_drop_target = false;
  events_.Bind(*b, set);
  return b;
}

void TabSet::Put(int slot, platform::WebBrowser* browser) { slots_.at(slot) = browser; }

int TabSet::OpenTab(const std::string& first_address, bool activate, const std::string&,
                    const std::string& browser_failure, const std::string& failure_caption) {
  int slot = FindBlankWB();
  if (slot < 0) return -1;
  slot = OpenTabAt(slot, first_address, browser_failure, failure_caption);
  if (slot < 0 || !activate) return slot;
  if (ui::TabSheet* sheet = SheetOf(slots_[slot])) screen_tab_.SetActivePage(sheet);
  return slot;
}

int TabSet::OpenTabAt(int slot, const std::string& first_address,
                      const std::string& browser_failure, const std::string& failure_caption) {
  // The table keeps no gaps: only the first empty slot takes a tab.
  if (slot < 0 || slot >= kPageLimit || slot != Count()) return -1;
  ui::TabSheet* sheet = NewSheet();
  platform::WebBrowser* b =
      platform::WebBrowser::Create(sheet, NextBrowserName(), browsers_, shell_);
  if (!b) {
    // The empty sheet stays, as it always did.
    if (!browser_failure.empty()) dialogs_.MessageBox(browser_failure, failure_caption);
    return -1;
  }
  slots_[slot] = b;
  b->SetTag(1);
  b->SetAlign(ui::Align::Client);
  b->silent = true;
  // The first navigation already passes the navigation rules; the other handlers follow it.
  events_.Bind(*b, BrowserEvents::Set::NavigationRules);
  b->Navigate(first_address);
  events_.Bind(*b, BrowserEvents::Set::OpenTab);
  return slot;
}

void TabSet::RemoveSlot(int slot) {
  // Removing slot 2 with slots 0 to 4 filled moves 3 to 2 and 4 to 3, then empties the last slot.
  for (int i = slot; i < kPageLimit - 1; ++i) slots_[i] = slots_[i + 1];
  slots_[kPageLimit - 1] = nullptr;
  // A copy: an observer may stop observing while it is told.
  const std::vector<TabSetObserver*> observers = observers_;
  for (TabSetObserver* o : observers) o->SlotRemoved(slot);
}

void TabSet::DestroyTab(platform::WebBrowser* browser) {
  ui::TabSheet* sheet = SheetOf(browser);
  if (!sheet) return;
  // A browser retired on this sheet goes with it.
  if (retired_ && retired_->parent() == sheet) retired_ = nullptr;
  sheet->DestroyChild(browser);
  screen_tab_.DestroyChild(sheet);
}

void TabSet::RemoveTab(int slot) {
  if (slot < 0 || slot >= kPageLimit || !slots_[slot]) return;
  platform::WebBrowser* b = slots_[slot];
  // The observers are told before DestroyTab, so the browser still exists while they adjust their
  // indices.
  RemoveSlot(slot);
  DestroyTab(b);
}

void TabSet::DeleteActiveTab() {
  ui::TabSheet* sheet = screen_tab_.active_page();
  int slot = -1;
  // The search starts after kHomeSlot, so the site and home tabs are never closed here.
  for (int i = kHomeSlot + 1; i < kPageLimit; ++i)
    if (slots_[i] && slots_[i]->parent() == sheet) {
      slot = i;
      break;
    }
  if (slot < 0) return;  // a fixed tab is active
  platform::WebBrowser* b = slots_[slot];
  RemoveSlot(slot);
  // Selects the page to the left before the sheet goes. That page is set again after DestroyTab so
  // that it stays the active one.
  screen_tab_.SelectNextPage(false);
  ui::TabSheet* left = screen_tab_.active_page();
  DestroyTab(b);
  screen_tab_.SetActivePage(left);
}

void TabSet::ReplaceBrowser(int slot, platform::WebBrowser* replacement) {
  // at() throws std::out_of_range for a slot outside the table.
  platform::WebBrowser* old = slots_.at(slot);
  if (retired_ == old) retired_ = nullptr;
  if (ui::TabSheet* sheet = SheetOf(old)) sheet->DestroyChild(old);
  slots_[slot] = replacement;
}

void TabSet::DestroyRetired() {
  // Requires a non-null retired_; both callers check for this first.
  if (auto* holder = retired_->parent()) holder->DestroyChild(retired_);
  retired_ = nullptr;
}

void TabSet::Retire(platform::WebBrowser& browser) {
  if (retired_) DestroyRetired();
  retired_ = &browser;
  browser.SetTag(config::kRetiredBrowserTicks);
}

void TabSet::CountDownRetired() {
  if (!retired_) return;
  // With kRetiredBrowserTicks at n, the browser is destroyed on the call after its tag reaches 0,
  // that is, the (n+1)th call.
  if (retired_->tag() > 0)
    retired_->SetTag(retired_->tag() - 1);
  else
    DestroyRetired();
}

void TabSet::ForgetAll() {
  // Only the pointers are cleared; nothing is destroyed here.
  slots_.fill(nullptr);
  retired_ = nullptr;
}

}  // namespace mirabo
