// The request gate: how a tab's written page bears on the tab itself and on the other tabs.
//
// - A written page is no page of the site's: its script submits its form, and the site's answer
//   is a POST result. Reloading either would post the form a second time, so a refresh that the
//   program asks for while the written page is shown, being submitted or answered is ignored:
//   one written page gives exactly one post. The next page (a navigation, a history move,
//   another written page) ends that.
// - While the form of the login's written page is on its way to the site, the navigations and
//   refreshes the program asks of the other tabs wait for the site's answer, which sets the
//   session cookie they are to be fetched with (after a login, the other tabs come in their
//   logged-in view). A guard ends the wait should no answer come (config::kSubmissionGuardMs).
//   The last request of a tab wins; what waited runs in the order the tabs were made. A post
//   that is not a login holds nothing.
//
// The gate knows nothing of the engine: each browser has a lane, tells it what the program asks
// and what the page does, and loads what the lane lets through.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/browser_engine.h"
#include "ui/scheduler.h"

namespace platform {

class RequestGate {
 public:
  // Where a browser's written page stands.
  enum class Written {
    None,      // no written page involved
    Shown,     // the page was given to the browser; its form has not been submitted
    Posted,    // its form is on its way to the site
    Answered,  // the document is the site's answer to it
  };
  // What becomes of a refresh the program asks for.
  enum class Refresh {
    Go,       // reload now
    Held,     // it waits for a login's answer
    Ignored,  // the written page's cycle forbids it
  };

  // One browser at the gate. It is given how to load an address and how to reload its page,
  // for what it held.
  class Lane {
   public:
    Lane(RequestGate& gate, std::function<void(const std::string&)> load,
         std::function<void()> reload);
    ~Lane();  // what it held is dropped; a submission of its own ends
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    // The program asks to load an address: true when it waits for a login's answer (it loads
    // when the gate opens), false when it may load now.
    bool Hold(const std::string& url);
    // The program asks for a refresh.
    Refresh AskRefresh();
    // A new page goes ahead in this browser (a navigation, a history move): the written page's
    // cycle ends, and with it a submission of its own.
    void Moved();
    // A page is written into this browser: its cycle starts, and a login's holds the other
    // browsers until the site answers.
    void Write(WrittenPage kind);
    // The written page's form is submitted.
    void Submitted();
    // A new top document has committed: after a submission, the site's answer (which opens the
    // gate); the page after the answer ends the cycle.
    void Committed();
    // The page ended (closed its window, lost its web process): no answer comes any more.
    void Ended();

    Written written() const { return written_; }
    // Something the program asked waits in this lane.
    bool waiting() const { return held_ != Held::None; }

   private:
    friend class RequestGate;
    enum class Held { None, Load, Reload };

    void BeginSubmission();
    void EndSubmission();
    void RunHeld();
    bool OthersSubmitting() const;

    RequestGate& gate_;
    std::function<void(const std::string&)> load_;
    std::function<void()> reload_;
    Written written_ = Written::None;
    Held held_ = Held::None;
    std::string held_url_;
    bool submitting_ = false;  // its login's form is on its way
    int guard_ = 0;            // the timer that ends the wait
  };

  // The scheduler times the guard; without one the gate waits for the answer however long.
  explicit RequestGate(ui::Scheduler* scheduler) : scheduler_(scheduler) {}
  ~RequestGate();
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // A login's written page is being submitted: the other browsers' requests wait.
  bool holding() const { return submitting_ > 0; }

 private:
  void Open();

  ui::Scheduler* scheduler_;
  std::vector<Lane*> lanes_;  // in the order the browsers were made
  int submitting_ = 0;
};

}  // namespace platform
