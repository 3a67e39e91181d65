// The fake platform: the whole system runs headless on it, with a virtual clock, dialogs that
// answer from a script, and browser engines that keep the real engine's rules while the tests
// raise what their pages do.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/browser_engine.h"
#include "platform/platform.h"
#include "platform/request_gate.h"
#include "platform/services.h"
#include "ui/scheduler.h"

namespace fake {

// Timers fire in the order they fall due on a virtual clock that only Advance moves, as GLib
// timeouts do: a timer never fires again inside its own tick (a box's nested loop in a tick
// that advances time fires the other timers only), and one whose time passed while nothing
// fired (a tick that ran long, a Skip) fires once and then keeps its interval from then.
class Scheduler : public ui::Scheduler {
 public:
  int AddTimer(int interval_ms, std::function<void()> tick) override;
  void RemoveTimer(int id) override;
  void Run() override {}
  void Quit() override { quit = true; }

  // Moves virtual time on by ms, firing every timer that falls due, in order.
  void Advance(std::int64_t ms);
  std::int64_t now() const { return now_; }
  void Skip(std::int64_t ms) { now_ += ms; }  // time passes, nothing fires
  std::size_t active_timers() const { return timers_.size(); }
  bool quit = false;

 private:
  struct Entry {
    int interval;
    std::int64_t due;
    std::function<void()> tick;
    bool running = false;  // its tick is on the stack
  };
  std::map<int, Entry> timers_;
  int next_id_ = 1;
  std::int64_t now_ = 0;
};

class Clock : public platform::Clock {
 public:
  explicit Clock(Scheduler& s) : s_(s) {}
  std::int64_t NowMs() override { return s_.now(); }
  platform::LocalTime Local() override { return local; }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    s_.Skip(ms);
  }
  platform::LocalTime local{2004, 9, 30, 21, 5, 7, 4};
  std::vector<int> sleeps;

 private:
  Scheduler& s_;
};

// Records every box; answers from the queues (OK and an empty answer when they are empty).
class Dialogs : public platform::Dialogs {
 public:
  struct Shown {
    std::string kind;  // "message" or "input"
    std::string text, caption;
  };
  platform::Answer MessageBox(const std::string& text, const std::string& caption,
                              platform::Buttons buttons) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& default_text) override;
  std::vector<Shown> shown;
  std::deque<platform::Answer> answers;
  std::deque<std::string> inputs;
  // Runs while a box is up, as the nested loop would run timers.
  std::function<void()> during;
  std::vector<Shown> messages() const;
};

struct Element {
  std::string tag;  // upper case
  std::string outer;
  int id = 0;  // which element of the page it is (a snapshot's copy keeps the page's number)
};

// A document: a page as the engine holds it, or a snapshot of one as the program reads it.
// A snapshot's SetOuterHtml changes its copy and lands on exactly the element it read in the
// page it was taken of, as on WebKit: the page then holds the new markup as elements of its
// own (seen by the next snapshot), and an element replaced meanwhile is not rewritten again.
class Document : public platform::Document {
 public:
  struct FrameSlot {
    FrameAccess access = FrameAccess::Ok;
    std::unique_ptr<Document> doc;
  };
  // Adds a frame holding a new document; returns that document.
  Document* AddFrame(FrameAccess access = FrameAccess::Ok);
  void AddElement(const std::string& tag, const std::string& outer);
  // A copy of this page and its frames as the program reads it; its rewrites reach this page.
  std::unique_ptr<Document> Snapshot();

  int FrameCount() override { return static_cast<int>(frames.size()); }
  FrameAccess Frame(int i, platform::Document** out) override;
  std::size_t ElementCount() override { return elements.size(); }
  std::string TagName(std::size_t i) override { return elements.at(i).tag; }
  std::string OuterHtml(std::size_t i) override { return elements.at(i).outer; }
  void SetOuterHtml(std::size_t i, const std::string& html) override;

  std::vector<FrameSlot> frames;
  std::vector<Element> elements;
  int rewrites = 0;          // SetOuterHtml calls on this document
  Document* page = nullptr;  // for a snapshot: the page it was taken of

 private:
  void Replace(int id, const std::string& html);
  int next_id_ = 1;
};

class BrowserFactory;

// A browser engine that keeps WebKitEngine's rules (the contract suite runs the same cases on
// both), while the test plays the page and the network: it raises what the page does (a link
// followed, a frame loading, a title, a window opened, the written page's form submitted) and
// what arrives (Complete), and reads what the engine started loading.
//
// - Navigate reports before-navigate before it returns; a cancelled navigation loads nothing.
//   A refresh and a history move are reported when WebKit decides them, after the call.
// - A browser asked for a page has a document at once: empty until its first page completes.
// - A preloaded page is neither reported nor fetched until Navigate asks for it, and then as any
//   navigation is (WebKitEngine holds its fetch's decision until then).
// - A written page is not a navigation. Its form is submitted once (Submit, or the arrival of
//   its answer): a refresh meanwhile, and of the answer, loads nothing.
// - While the login's written page is being submitted, the other browsers' navigations and
//   refreshes wait for its answer (at most 3 s of the factory's scheduler).
//   Both rules are the request gate's (platform/request_gate.h), which WebKitEngine uses too.
// - A page that closes its window, or whose web process ends, leaves no document; a load still
//   owed then completes once more, without a document.
class Engine : public platform::BrowserEngine {
 public:
  // Where a navigation that the page starts happens.
  enum class Target { Top, Frame };
  // What the engine has started to load.
  struct Load {
    enum class Kind { Get, Post, Written };  // Post: a written page's form; Written: the page
    std::string url;
    Kind kind = Kind::Get;
    bool operator==(const Load&) const = default;
  };
  // Where the written page stands.
  using Written = platform::RequestGate::Written;

  Engine(BrowserFactory& factory, Engine* related, int serial);
  ~Engine() override;
  void SetEvents(platform::BrowserEngineEvents* e) override { events = e; }
  void Navigate(const std::string& url) override;
  void Preload(const std::string& url) override;
  void Refresh() override;
  void GoBack() override;
  void GoForward() override;
  std::string LocationUrl() override { return location; }
  platform::Document* GetDocument() override;
  void WritePage(const std::string& page, const std::string& base_url,
                 platform::WrittenPage kind) override;
  void InsertText(const std::string& text) override { inserted.push_back(text); }

  // What the page does, raised as the engine would.
  // The page starts a navigation (a link followed, a frame loading); true when the handler
  // cancelled it. A navigation of the top document that goes ahead starts loading.
  bool BeforeNavigate(const std::string& url, Target target = Target::Top);
  // The page asks for a new window. A browser handed back loads the window's page (its own
  // before-navigate is raised); what the program asked of it before is dropped, unless the
  // window's page is refused.
  platform::BrowserEngine* NewWindow(const std::string& url, bool* cancelled = nullptr);
  void Title(const std::string& t);
  void Progress(int p, int max);
  // WebKit decides a refresh or a history move the program asked for: before-navigate, after
  // the call that asked (Navigate reports at once). false when none waits or the handler
  // refused; otherwise the load starts.
  bool Decide();
  // The written page's script submits its form: before-navigate for its address, and the post
  // starts. false when no written page waits to submit (it did already) or the handler refused.
  bool Submit();
  // A new top document has committed at url: the browser shows it, with an empty document
  // until it completes. A refresh's or history move's decision and a written page's submission
  // come before it: raised here first if the test did not.
  void Commit(const std::string& url);
  // The top document at url has completed (committed first, unless it just was): it becomes
  // the document (a fresh one unless given) and is reported complete.
  Document& Complete(const std::string& url, std::unique_ptr<Document> doc = nullptr);
  // A frame's document completed: reported with a new snapshot of the page, if given.
  void CompleteFrame(const std::string& url, std::unique_ptr<Document> doc = nullptr);
  // The page closed its own window: no document from now on.
  void CloseWindow();
  // The web process ended: no document until the next page arrives.
  void EndWebProcess();

  Written written_state() const { return lane_->written(); }
  bool deciding() const { return !decision_.empty(); }  // a decision waits for Decide
  bool can_go_back() const { return history_at_ > 0; }
  bool can_go_forward() const { return history_at_ + 1 < static_cast<int>(history_.size()); }

  platform::BrowserEngineEvents* events = nullptr;
  std::unique_ptr<Document> document;
  std::string location;
  // What the program asked: every Navigate, written page, refresh and history move.
  std::vector<std::string> navigations, written, written_base, inserted;
  // The pages the program preloaded while the browser had been asked for nothing.
  std::vector<std::string> preloads;
  std::vector<platform::WrittenPage> written_kind;
  int refreshes = 0, backs = 0, forwards = 0;
  // What the engine started to load, in order (a held load when it goes ahead); a later load
  // replaces one that has not arrived.
  std::vector<Load> loads;
  Engine* related_to;
  const int serial;  // the how-manieth engine of its factory (an address may be used again)

 private:
  friend class BrowserFactory;
  enum class Pending { None, New, Reload, History };

  void Start(const std::string& url, Pending pending, Load::Kind kind = Load::Kind::Get);
  void Ask(const std::string& url, Pending pending);
  void RunDeferred();
  void EndPage();
  bool Report(const std::string& url);  // before-navigate; true when cancelled

  BrowserFactory& factory_;
  Document empty_;
  bool requested_ = false, closed_ = false, crashed_ = false, owed_ = false;
  // This browser at the factory's gate of written pages.
  std::unique_ptr<platform::RequestGate::Lane> lane_;
  bool awaiting_opener_ = false;
  std::string deferred_url_;
  std::string decision_;   // a load whose before-navigate WebKit has yet to ask
  std::string committed_;  // a top document committed and not yet completed
  Pending pending_ = Pending::None;
  int pending_at_ = -1;  // the history entry a history move goes to
  std::vector<std::string> history_;
  int history_at_ = -1;
};

class BrowserFactory : public platform::BrowserFactory {
 public:
  // The scheduler times the guard of the login's submission; without one it waits for the
  // answer however long.
  explicit BrowserFactory(Scheduler* scheduler = nullptr) : gate_(scheduler) {}
  ~BrowserFactory() override;
  std::unique_ptr<platform::BrowserEngine> Create(platform::BrowserEngine* related) override;
  bool PagesConfined() const override { return confined; }
  bool confined = true;          // false: a system where the pages cannot be confined
  int fail_next = 0;             // how many of the next creations fail
  std::vector<Engine*> created;  // every engine made, in order; check alive() before use
  bool alive(const Engine* e) const;
  std::vector<Engine*> live;
  // A login's written page is being submitted: the other browsers' requests wait.
  bool holding() const { return gate_.holding(); }

 private:
  friend class Engine;
  bool Lives(const Engine* e, int serial) const;

  platform::RequestGate gate_;
  int creating_ = 0;  // new-window requests being answered
};

class Pointer : public platform::Pointer {
 public:
  platform::Point CursorPos() override { return pos; }
  int ScreenWidth() override { return 1280; }
  int ScreenHeight() override { return 1024; }
  bool IsActive(const ui::Form&) override { return active; }
  platform::Point ClientOrigin(const ui::Form&) override { return origin; }
  bool SeesWholeDesktop() override { return whole_desktop; }
  // The member moves the pointer: raises OnInput, as the real pointer does for a movement.
  void MoveTo(platform::Point to) {
    pos = to;
    if (OnInput) OnInput();
  }
  void MoveBy(int dx, int dy) { MoveTo({pos.x + dx, pos.y + dy}); }
  platform::Point pos{100, 100};
  bool whole_desktop = true;  // false: a Wayland session's view of the pointer
  bool active = true;
  platform::Point origin{200, 150};  // the main window's client area on the screen
};

// A screen that shapes windows (unless told otherwise) and records the outlines shown.
class Screen : public platform::Screen {
 public:
  bool CanShapeWindows() override { return can_shape; }
  void ShowOutlines(const std::vector<ui::Rect>& rects) override {
    outlines = rects;
    outline_calls.push_back(rects);
  }
  bool can_shape = true;
  std::vector<ui::Rect> outlines;                    // shown now
  std::vector<std::vector<ui::Rect>> outline_calls;  // every call, in order
};

// The desktop's idle time as a test sets it; nullopt: a desktop that cannot say.
class IdleMonitor : public platform::IdleMonitor {
 public:
  std::optional<std::int64_t> IdleMs() override {
    ++asked;
    return idle_ms;
  }
  std::optional<std::int64_t> idle_ms;
  int asked = 0;
};

// Files watched: a test tells what happened to a file with Changed.
class FileWatch : public platform::FileWatch {
 public:
  int Watch(const std::string& file, std::function<void()> changed) override {
    watches[next] = {file, std::move(changed)};
    return next++;
  }
  void Stop(int watch) override { watches.erase(watch); }
  // Runs the calls of every watch of the file; how many there were.
  int Changed(const std::string& file) {
    std::vector<std::function<void()>> calls;
    for (auto& [id, w] : watches)
      if (w.first == file) calls.push_back(w.second);
    for (auto& call : calls) call();
    return static_cast<int>(calls.size());
  }
  std::map<int, std::pair<std::string, std::function<void()>>> watches;
  int next = 1;
};

class Shell : public platform::Shell {
 public:
  bool Open(const std::string& target, const std::string& parameters) override {
    opened.push_back({target, parameters});
    return result;
  }
  std::vector<std::pair<std::string, std::string>> opened;
  bool result = true;
};

// The named markers of one fake machine: every program built on the same fake platform sees
// the markers the others hold.
class SingleInstance : public platform::SingleInstance {
 public:
  Result Acquire(const std::string& name) override {
    if (fail) return Result::Failed;
    return held.insert(name).second ? Result::Acquired : Result::HeldElsewhere;
  }
  void Release(const std::string& name) override { held.erase(name); }
  std::set<std::string> held;
  bool fail = false;  // no marker can be made
};

// Records every request to switch the computer off; never switches anything off.
class Power : public platform::Power {
 public:
  bool PowerOff() override {
    ++power_offs;
    return accept;
  }
  int power_offs = 0;
  bool accept = true;  // false: the system refuses
};

// Records every topic the program asks to be shown; shows nothing.
class HelpViewer : public platform::HelpViewer {
 public:
  struct Request {
    std::string file;  // the help file, as asked (a file name)
    int context = 0;
    bool operator==(const Request&) const = default;
  };
  void ShowTopic(const std::string& help_file, int context) override {
    shown.push_back({help_file, context});
    if (during) during();
  }
  void Quit() override { ++quits; }
  std::vector<Request> shown;
  // Runs while the viewer is being asked.
  std::function<void()> during;
  int quits = 0;
};

// HTTP as a test scripts it: each address has its reply, released by the virtual clock. The
// request's total time limit holds here too: a reply that has not come by then ends the
// transfer without an answer.
class Http : public platform::Http {
 public:
  struct Reply {
    bool answers = true;  // false: no answer at all (no server, an unknown host)
    int status = 200;
    std::string body{};
    int delay_ms = 10;         // the answer and its body arrive this long after the request
    std::size_t piece = 1024;  // the body comes in pieces of this size
    std::optional<std::size_t> cut_after{};  // the connection breaks after this many bytes
  };
  explicit Http(Scheduler& scheduler) : scheduler_(scheduler) {}
  std::unique_ptr<platform::HttpTransfer> Get(const platform::HttpRequest& request,
                                              platform::HttpReceiver& receiver) override;
  // Replies by address; an address without one gets no answer.
  std::map<std::string, Reply> replies;
  std::vector<platform::HttpRequest> requests;  // every request, in order
  int open = 0;                                 // transfers not yet ended by their owner

 private:
  Scheduler& scheduler_;
};

// Everything together, as a test builds it.
struct Platform {
  Scheduler scheduler;
  Clock clock{scheduler};
  Dialogs dialogs;
  BrowserFactory browsers{&scheduler};
  Shell shell;
  Pointer pointer;
  SingleInstance single_instance;
  Power power;
  IdleMonitor idle;
  HelpViewer help;
  Http http{scheduler};
  Screen screen;
  FileWatch files;
  platform::Platform get() {
    platform::Platform p{scheduler, clock, dialogs, browsers, shell, pointer};
    p.single_instance = &single_instance;
    p.power = &power;
    p.idle = &idle;
    p.help = &help;
    p.http = &http;
    p.screen = &screen;
    p.files = &files;
    return p;
  }
};

}  // namespace fake
