// The walkthrough: greets many members on their guestbooks in one automatic tour. "ウォークスルー"
// (N1Click) opens a tab of its own, the walk tab, at the member's homepage and starts collecting:
// every link to a member's homepage (open_myhp('ID')) in the frames of a document completed in
// any tab adds that ID to the list. "GET" (GET1Click) ends the collecting and starts the tour on
// the WalkTimer: for each ID in turn, a plain download checks that the member's homepage exists,
// and if it does, a greeting page written into the walk tab posts the next of ten greetings to
// that member's guestbook with the tab's cookies. "GET" during a tour stops it; at the end it
// says "Walkthrough Completed". Both commands sit in a menu that is never shown.
//
// The homepage download waits on the loop: the tick that starts it returns, and the tour goes on
// at the first tick after the answer has come. A tick handles one thing: the check of the next
// ID, or what its answer says (the post or the skip), or the end; it does nothing while the walk
// tab is loading or a check is on its way. So there is at most one download and one post at a
// time, never two posts in flight.
//
// It owns its state: whether a walk exists and collects, the list, the position in it, the walk
// tab's slot (a TabSlot kept on its browser as the tab set takes slots out: it observes the tab
// set), the greeting to post next (for the whole run) and the check on its way. The main window
// composes it, gives it the tab set, its WalkTimer, the status bar, the hosts and the services,
// and forwards N1Click, GET1Click, WalkTimerTimer and the frame scanner's links to it. The login
// manager's member ID is reached through the program, being made after the main window. GUI
// thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/shell/tab_set.h"
#include "browser/update/class_internet.h"
#include "platform/http.h"
#include "platform/services.h"
#include "platform/web_browser.h"
#include "text/hosts.h"
#include "ui/control.h"
#include "ui/timer.h"

namespace mirabo {

class Program;

// The greetings, posted in this order, round and round.
inline constexpr int kGreetings = 10;
const std::array<std::string, kGreetings>& Greetings();

// The walk page: a form posting homepage = id, cpg = 1, message = greeting and the fixed avatar
// code to action, submitted by the page's own script; its heading shows position/count. The
// values are escaped, so the site receives exactly them.
std::string WalkPage(int position, int count, const std::string& action, const std::string& id,
                     const std::string& greeting);

// The member ID a link's markup names: the text after "open_myhp('" up to the next apostrophe,
// at most 32 characters; nothing when the markup has no such call or names no ID.
std::optional<std::string> WalkIdIn(const std::string& outer_html);

// Whether a downloaded homepage says that there is none: any of the three not-found texts in the
// text up to its first zero byte.
bool HomepageMissing(const std::string& page);

class Walkthrough final : public TabSetObserver {
 public:
  Walkthrough(Program& program, TabSet& tabs, ui::Timer& walk_timer, ui::StatusBar& status_bar,
              const text::Hosts& hosts, platform::Http* http, platform::Dialogs& dialogs);
  ~Walkthrough();
  Walkthrough(const Walkthrough&) = delete;
  Walkthrough& operator=(const Walkthrough&) = delete;

  // N1Click: a new walk: its tab opens at the member's homepage, behind, and collecting starts.
  void Start();
  // GET1Click: starts the tour when none runs; stops the running one.
  void Get();
  // WalkTimerTimer: one step of the tour.
  void Tick();
  // Whether the frame scanner hands links over (WalkRunning and WalkCollecting).
  bool Collecting() const { return running_ && collecting_; }
  // CollectWalkID: the ID a link's markup names joins the list, unless it is there (in any
  // letter case) or the member's own; the status bar shows it.
  void CollectWalkID(const std::string& outer_html);

  bool Running() const { return running_; }  // WalkRunning
  // WalkList: null when there is none.
  const std::vector<std::string>* List() const { return list_ ? &*list_ : nullptr; }
  int Position() const { return position_; }       // WalkPosition
  int Slot() const { return slot_.index(); }       // WalkSlot
  int GreetingIndex() const { return greeting_; }  // the greeting posted next
  // The walk tab's browser while a walk exists and its tab is there; null otherwise.
  platform::WebBrowser* Browser() const;
  // Whether a homepage download is on its way.
  bool Checking() const { return inet_ != nullptr; }

 private:
  // What the check of the ID at the position found.
  enum class Found { Homepage, Nothing };

  void SlotRemoved(int slot) override;
  void StartCheck(const std::string& id);
  void CheckRead(std::optional<std::string> page);
  void EndCheck(Found found);
  void CancelCheck();
  void Post(platform::WebBrowser& walk_tab);
  void Complete();

  Program& prog_;
  TabSet& tabs_;
  ui::Timer& timer_;
  ui::StatusBar& status_bar_;
  const text::Hosts& hosts_;
  platform::Http* http_;
  platform::Dialogs& dialogs_;
  bool running_ = false;
  bool collecting_ = false;
  std::optional<std::vector<std::string>> list_;
  int position_ = 0;
  TabSlot slot_;
  int greeting_ = 0;
  std::unique_ptr<ClassInternet> inet_;  // the check on its way
  std::optional<Found> found_;           // its answer, for the next tick
};

}  // namespace mirabo
