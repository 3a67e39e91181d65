// The tab set: the model of the main window's tabs. Every tab of the page control holds exactly
// one browser, and the table of browser slots (`BrowserSlots`) ties each browser to the program.
// The tab set owns that table and the operations that find, open, replace and close tabs, the
// tab lock and the one retired browser.
//
// The table has no gaps. Slot 0 holds the site tab's browser, slot 1 the home tab's; these two
// tabs live for the whole run, only their browsers may be replaced, always in the same slot. The
// slots after them hold the program tabs, in the order of the page control's tabs, so the first
// empty slot is also the number of browsers in use. Taking a slot out moves every later one down
// one place.
//
// Observers: a subsystem that remembers a tab by its slot (the status writer's tab, and the
// walkthrough's) keeps a TabSlot and observes the tab set through TabSetObserver: it is told of
// every slot taken out, after the table has closed up and before the browser and its sheet are
// destroyed, and keeps its own index on its browser. The tab set knows none of them.
//
// The main window owns the tab set and gives it the page control, the tab lock's check box and
// the platform services it needs; the browser event handlers stay the main window's, which binds
// them to the browsers the tab set makes (BrowserEvents). Everything here runs on the GUI thread;
// the page watcher, which walks the same table, is switched off while the active tab closes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "config.h"
#include "platform/services.h"
#include "platform/web_browser.h"
#include "ui/control.h"

namespace mirabo {

// Told of the slots the tab set takes out.
class TabSetObserver {
 public:
  // Slot `slot` was taken out: every later slot has moved down one place.
  virtual void SlotRemoved(int slot) = 0;

 protected:
  ~TabSetObserver() = default;
};

// A slot index kept on its browser while tabs close: a removal below it lowers it; the removal
// of the slot itself loses the tab (the index then stays as it was, and designates another tab
// or none).
class TabSlot {
 public:
  int index() const { return index_; }
  bool lost() const { return lost_; }
  void Set(int slot) {
    index_ = slot;
    lost_ = false;
  }
  void SlotRemoved(int slot) {
    if (slot < index_)
      --index_;
    else if (slot == index_)
      lost_ = true;
  }

 private:
  int index_ = -1;
  bool lost_ = false;
};

// The main window's browser event handlers, bound to each browser the tab set makes.
class BrowserEvents {
 public:
  // Which handlers a browser carries: the two designed browsers have a few; a tab opened by
  // OpenTab opens new windows in place; every other browser opens them as new tabs. A tab from
  // OpenTab gets the navigation rules alone first, for its first navigation.
  enum class Set { NavigationRules, SiteDesign, HomeDesign, OpenTab, Full };
  virtual void Bind(platform::WebBrowser& browser, Set set) = 0;

 protected:
  ~BrowserEvents() = default;
};

class TabSet {
 public:
  static constexpr int kPageLimit = config::kPageLimit;
  static constexpr int kSiteSlot = 0;
  static constexpr int kHomeSlot = 1;
  using Slots = std::array<platform::WebBrowser*, kPageLimit>;

  TabSet(ui::PageControl& screen_tab, ui::CheckBox& lock, platform::BrowserFactory& browsers,
         platform::Shell& shell, platform::Dialogs& dialogs, BrowserEvents& events);

  void AddObserver(TabSetObserver& observer);
  void RemoveObserver(TabSetObserver& observer);

  // --- the table ---
  const Slots& slots() const { return slots_; }
  int Count() const;  // browsers in use: the first empty slot
  // Index of the first empty slot; -1, after telling the member, when all are in use.
  int FindBlankWB();
  // The slot holding this browser, looking at every slot; -1 if none does.
  int SlotOfBrowser(const platform::WebBrowser* browser) const;
  // The first slot whose browser sits on this sheet, up to the first empty slot; -1 if none.
  int SlotOfSheet(const ui::TabSheet* sheet) const;
  // The browser of the active tab, or null.
  platform::WebBrowser* ActiveBrowser() const;
  static ui::TabSheet* SheetOf(const platform::WebBrowser* browser);
  // Makes the browser's tab the active one (no change event).
  void Activate(const platform::WebBrowser& browser);

  // --- browsers and tabs ---
  // A new sheet, the page control's last page.
  ui::TabSheet* NewSheet();
  // A browser on the sheet, busy, filling it, with the handlers of `set`; null when it cannot
  // be made.
  platform::WebBrowser* CreateBrowser(ui::TabSheet* sheet, BrowserEvents::Set set,
                                      platform::WebBrowser* related_to = nullptr);
  // Stores a browser in a slot: the fixed browsers at creation, a new window's tab.
  void Put(int slot, platform::WebBrowser* browser);
  // Opens a tab in the first free slot at `first_address`, in front when `activate`; the slot,
  // or -1. caller: the handler name for the allocation messages; browser_failure: the caller's
  // own message when the browser cannot be created (empty: none), with its caption.
  int OpenTab(const std::string& first_address, bool activate, const std::string& caller,
              const std::string& browser_failure = {}, const std::string& failure_caption = {});
  // OpenTab's steps after the slot is found: a new sheet, the page control's last page, and its
  // browser in `slot`, which is empty and the first empty one, at `first_address`, not brought
  // to the front by the opening; the slot, or -1 when the browser cannot be created (with the
  // caller's message, if any; the empty sheet stays).
  int OpenTabAt(int slot, const std::string& first_address, const std::string& browser_failure = {},
                const std::string& failure_caption = {});
  // Takes a program tab out: the slot, then the browser and its sheet.
  void RemoveTab(int slot);
  // Closes the active tab when it is a program tab; the tab to its left becomes the active one.
  void DeleteActiveTab();
  // Puts a fresh browser in place of a fixed tab's browser, which is destroyed.
  void ReplaceBrowser(int slot, platform::WebBrowser* replacement);

  // --- the retired browser: replaced in place by a new window of its page ---
  platform::WebBrowser* retired() const { return retired_; }
  // Retires the browser (the one retired before goes at once): it leaves no slot of its own,
  // and lives on for the count-down.
  void Retire(platform::WebBrowser& browser);
  // One page-watcher tick of its count-down; at 0 it is destroyed.
  void CountDownRetired();

  // --- the tab lock ---
  bool Locked() const { return lock_.checked(); }
  void ToggleLock() { lock_.SetChecked(!lock_.checked()); }

  // Forgets every browser: the window is being taken down with them.
  void ForgetAll();

 private:
  void RemoveSlot(int slot);  // RemoveTab's table steps, and the observers told
  void DestroyTab(platform::WebBrowser* browser);
  std::string NextBrowserName();
  void DestroyRetired();

  ui::PageControl& screen_tab_;
  ui::CheckBox& lock_;
  platform::BrowserFactory& browsers_;
  platform::Shell& shell_;
  platform::Dialogs& dialogs_;
  BrowserEvents& events_;
  Slots slots_{};
  platform::WebBrowser* retired_ = nullptr;
  int browser_serial_ = 0;
  std::vector<TabSetObserver*> observers_;
};

}  // namespace mirabo
