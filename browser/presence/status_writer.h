// The status writer: the status the member picked in the status menus, posted to the member's
// own guestbook from a tab of its own (the status tab): as soon as the tab is idle, then every
// WriteInterval minutes; the avatar code read from the guestbook's answers goes with each post.
//
// It owns its state: the status chosen, whether writing is on, its tab's slot (a TabSlot kept on
// its browser as the tab set takes slots out: it observes the tab set), the avatar code and the
// posts made without one. The main window composes it, gives it the tab set, its StatTimer, the
// status menu items and the DoDeleteTab action, and forwards its handlers (NSTClick,
// StatusWriteBegin, StatTimerTimer, ReadAvatarCode) to it. The settings dialog (TOnlStat) and the
// login manager's member ID are reached through the program, being made after the main window.
// GUI thread only.
#pragma once

#include <array>
#include <string>

#include "browser/presence/asleep_status.h"
#include "browser/shell/tab_set.h"
#include "platform/document.h"
#include "platform/web_browser.h"
#include "ui/action.h"
#include "ui/menu.h"
#include "ui/timer.h"

namespace mirabo {

class Program;

class StatusWriter final : public TabSetObserver, public AsleepStatus {
 public:
  static constexpr int kStatuses = 5;
  using StatusItems = std::array<ui::MenuItem*, kStatuses>;

  // items: the five status items of the main menu (their popup twins follow them).
  StatusWriter(Program& program, TabSet& tabs, ui::Timer& stat_timer, const StatusItems& items,
               ui::Action& delete_tab);
  ~StatusWriter();
  StatusWriter(const StatusWriter&) = delete;
  StatusWriter& operator=(const StatusWriter&) = delete;

  // Status `index` picked in a status menu: it is written from now on; picked again while it is
  // the chosen one, writing stops and the status tab closes.
  void Choose(int index);
  // Writes status `index` from now on, opening the status tab unless it is there.
  void Begin(int index);
  // One tick of the StatTimer: the next post when the status tab is idle.
  void Tick();
  // Reads the avatar code from the status tab's completed document, and a refusal of the posts.
  void ReadAvatarCode(platform::Document* document);
  void ChooseAsleep() override;

  // The status tab's browser while writing is on and the tab is still there; null otherwise. A
  // browser that replaced it in place (a new window of its page) is it.
  platform::WebBrowser* Browser() const;
  bool Active() const { return active_; }     // StatusActive
  int Slot() const { return slot_.index(); }  // StatusSlot
  int Index() const { return index_; }        // StatusIndex: which of the five texts is posted
  // AvatarCode: as it is sent, "11" appended; empty until an answer gave it.
  const std::string& AvatarCode() const { return avatar_code_; }

 private:
  void SlotRemoved(int slot) override;

  Program& prog_;
  TabSet& tabs_;
  ui::Timer& timer_;
  const StatusItems& items_;
  ui::Action& delete_tab_;
  int index_ = 0;
  std::string avatar_code_;
  bool active_ = false;
  TabSlot slot_;
  // Posts made without an avatar code since the writer opened its tab.
  int posts_without_code_ = 0;
};

}  // namespace mirabo
