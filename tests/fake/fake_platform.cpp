#include "tests/fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <utility>

namespace fake {

int Scheduler::AddTimer(int interval_ms, std::function<void()> tick) {
  int id = next_id_++;
  timers_[id] = Entry{interval_ms, now_ + interval_ms, std::move(tick)};
  return id;
}

void Scheduler::RemoveTimer(int id) { timers_.erase(id); }

void Scheduler::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + ms;
  for (;;) {
    int due_id = 0;
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    for (auto& [id, e] : timers_)
      if (!e.running && e.due < due) {
        due = e.due;
        due_id = id;
      }
    if (due_id == 0 || due > end) break;
    now_ = std::max(now_, due);
    Entry& e = timers_[due_id];
    // The next time counts from this one, as GLib counts it from the dispatch: a timer whose
    // time passed while nothing fired fires once, not once for every interval missed.
    e.due = now_ + e.interval;
    e.running = true;
    auto tick = e.tick;  // the tick may remove its own timer
    tick();
    if (auto it = timers_.find(due_id); it != timers_.end()) it->second.running = false;
  }
  now_ = std::max(now_, end);
}

platform::Answer Dialogs::MessageBox(const std::string& text, const std::string& caption,
                                     platform::Buttons buttons) {
  shown.push_back({"message", text, caption});
  if (during) during();
  if (!answers.empty()) {
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
}

std::string Dialogs::InputBox(const std::string& caption, const std::string& prompt,
                              const std::string&) {
  shown.push_back({"input", prompt, caption});
  if (during) during();
  if (inputs.empty()) return {};
  std::string s = inputs.front();
  inputs.pop_front();
  return s;
}

std::vector<Dialogs::Shown> Dialogs::messages() const {
  std::vector<Shown> out;
  for (auto& s : shown)
    if (s.kind == "message") out.push_back(s);
  return out;
}

Document* Document::AddFrame(FrameAccess access) {
  frames.push_back({access, std::make_unique<Document>()});
  return frames.back().doc.get();
}

void Document::AddElement(const std::string& tag, const std::string& outer) {
  elements.push_back({tag, outer, next_id_++});
}

std::unique_ptr<Document> Document::Snapshot() {
  auto copy = std::make_unique<Document>();
  copy->elements = elements;
  copy->page = this;
  for (FrameSlot& f : frames) copy->frames.push_back({f.access, f.doc->Snapshot()});
  return copy;
}

platform::Document::FrameAccess Document::Frame(int i, platform::Document** out) {
  *out = nullptr;
  if (i < 0 || i >= FrameCount()) return FrameAccess::NoWindow;
  auto& f = frames[i];
  if (f.access == FrameAccess::Ok) *out = f.doc.get();
  return f.access;
}

void Document::SetOuterHtml(std::size_t i, const std::string& html) {
  Element& e = elements.at(i);
  ++rewrites;
  // The copy says what the program wrote, as on WebKit.
  e.outer = html;
  if (page) page->Replace(e.id, html);
}

void Document::Replace(int id, const std::string& html) {
  auto it =
      std::find_if(elements.begin(), elements.end(), [id](const Element& e) { return e.id == id; });
  if (it == elements.end()) return;  // replaced already: nothing is rewritten twice
  // The markup becomes elements of the page. Tests only look for elements that begin where a
  // tag begins, so a rough split is enough: one element per tag that is not a closing one.
  std::vector<Element> made;
  for (std::size_t at = html.find('<'); at != std::string::npos;) {
    std::size_t next = html.find('<', at + 1);
    while (next != std::string::npos && next + 1 < html.size() && html[next + 1] == '/')
      next = html.find('<', next + 1);
    std::string tag;
    for (std::size_t k = at + 1;
         k < html.size() && std::isalpha(static_cast<unsigned char>(html[k])); ++k)
      tag += static_cast<char>(std::toupper(static_cast<unsigned char>(html[k])));
    if (!tag.empty()) made.push_back({tag, html.substr(at, next - at), next_id_++});
    at = next;
  }
  it = elements.erase(it);
  elements.insert(it, made.begin(), made.end());
}

// --- the engine ---

Engine::Engine(BrowserFactory& factory, Engine* related, int serial)
    : related_to(related), serial(serial), factory_(factory) {
  // A window being made for a page waits to learn whether it is handed back.
  awaiting_opener_ = related && factory_.creating_ > 0;
  lane_ = std::make_unique<platform::RequestGate::Lane>(
      factory_.gate_, [this](const std::string& url) { Start(url, Pending::New); },
      [this] {
        if (!location.empty()) Ask(location, Pending::Reload);
      });
}

Engine::~Engine() {
  lane_.reset();
  std::erase(factory_.live, this);
}

bool Engine::Report(const std::string& url) {
  if (!events) return false;
  bool cancel = false;
  BrowserFactory& factory = factory_;
  const int self = serial;
  events->BeforeNavigate(url, cancel);
  // The handler may have ended this engine (its box's nested loop runs the page watcher): then
  // nothing goes ahead in it.
  return cancel || !factory.Lives(this, self);
}

void Engine::Start(const std::string& url, Pending pending, Load::Kind kind) {
  location = url;
  pending_ = pending;
  decision_.clear();
  owed_ = true;
  loads.push_back({url, kind});
}

void Engine::Ask(const std::string& url, Pending pending) {
  location = url;
  pending_ = pending;
  decision_ = url;
  owed_ = true;
}

void Engine::Navigate(const std::string& url) {
  navigations.push_back(url);
  requested_ = true;
  // Reported before this returns; the handler may end this browser.
  BrowserFactory& factory = factory_;
  const int self = serial;
  bool cancelled = Report(url);
  if (!factory.Lives(this, self) || cancelled) return;
  lane_->Moved();
  owed_ = true;
  decision_.clear();
  if (awaiting_opener_) {
    deferred_url_ = url;
    return;
  }
  if (lane_->Hold(url)) return;
  Start(url, Pending::New);
}

void Engine::Preload(const std::string& url) {
  if (!requested_) preloads.push_back(url);
}

void Engine::Refresh() {
  ++refreshes;
  if (location.empty()) return;
  // Reloading the written page or the answer to its form would post the form again.
  const platform::RequestGate::Refresh refresh = lane_->AskRefresh();
  if (refresh == platform::RequestGate::Refresh::Ignored) return;
  owed_ = true;
  if (refresh == platform::RequestGate::Refresh::Go) Ask(location, Pending::Reload);
}

void Engine::GoBack() {
  ++backs;
  if (!can_go_back()) return;
  lane_->Moved();
  Ask(history_[history_at_ - 1], Pending::History);
  pending_at_ = history_at_ - 1;
}

void Engine::GoForward() {
  ++forwards;
  if (!can_go_forward()) return;
  lane_->Moved();
  Ask(history_[history_at_ + 1], Pending::History);
  pending_at_ = history_at_ + 1;
}

bool Engine::Decide() {
  if (decision_.empty()) return false;
  std::string url = std::move(decision_);
  decision_.clear();
  const Pending pending = pending_;
  BrowserFactory& factory = factory_;
  const int self = serial;
  // A reload is not reported, as WebKitEngine does not report one.
  bool cancelled = pending != Pending::Reload && Report(url);
  if (!factory.Lives(this, self)) return false;
  if (cancelled) {
    pending_ = Pending::None;
    pending_at_ = -1;
    return false;
  }
  const int at = pending_at_;
  Start(url, pending);
  pending_at_ = at;
  return true;
}

platform::Document* Engine::GetDocument() {
  if (closed_ || crashed_) return nullptr;
  if (document) return document.get();
  return requested_ ? &empty_ : nullptr;
}

void Engine::WritePage(const std::string& page, const std::string& base_url,
                       platform::WrittenPage kind) {
  written.push_back(page);
  written_base.push_back(base_url);
  written_kind.push_back(kind);
  requested_ = true;
  awaiting_opener_ = false;
  deferred_url_.clear();
  owed_ = true;
  // A login's page holds the other browsers until its answer.
  lane_->Write(kind);
  // The page is the document at its base address, without a navigation; its script submits.
  Start(base_url, Pending::New, Load::Kind::Written);
}

void Engine::RunDeferred() {
  awaiting_opener_ = false;
  if (deferred_url_.empty()) return;
  std::string url = std::move(deferred_url_);
  deferred_url_.clear();
  Start(url, Pending::New);
}

bool Engine::BeforeNavigate(const std::string& url, Target target) {
  if (Report(url)) return true;
  if (target == Target::Top) Start(url, Pending::New);
  return false;
}

platform::BrowserEngine* Engine::NewWindow(const std::string& url, bool* cancelled) {
  bool cancel = false;
  platform::BrowserEngine* handed = nullptr;
  // The handler may end this browser: what follows uses none of it.
  BrowserFactory& factory = factory_;
  const std::size_t before = factory.created.size();
  if (events) {
    ++factory.creating_;
    handed = events->NewWindow(url, cancel);
    --factory.creating_;
  }
  if (cancelled) *cancelled = cancel;
  if (cancel) handed = nullptr;
  // The browsers made for this window that were not handed back go their own way.
  Engine* window = nullptr;
  for (std::size_t i = before; i < factory.created.size(); ++i) {
    Engine* e = factory.created[i];
    if (!factory.alive(e)) continue;
    if (e == handed) {
      window = e;
      continue;
    }
    if (e->awaiting_opener_ && factory.creating_ == 0) e->RunDeferred();
  }
  if (!window) return handed;  // nothing, or a browser this fake did not make for the window
  // The window's page loads in it; what the handler asked of it before would replace that,
  // and loads only if the window's page is refused.
  window->awaiting_opener_ = false;
  std::string fallback = std::move(window->deferred_url_);
  window->deferred_url_.clear();
  window->requested_ = true;
  const int window_serial = window->serial;
  if (window->BeforeNavigate(url) && !fallback.empty() && factory.Lives(window, window_serial))
    window->Start(fallback, Pending::New);
  return handed;
}

void Engine::Title(const std::string& t) {
  if (events) events->TitleChange(t);
}

void Engine::Progress(int p, int max) {
  if (events) events->ProgressChange(p, max);
}

bool Engine::Submit() {
  if (lane_->written() != Written::Shown || closed_ || crashed_) return false;
  lane_->Submitted();
  const std::string url = written_base.back();
  if (Report(url)) return false;
  Start(url, Pending::New, Load::Kind::Post);
  return true;
}

void Engine::Commit(const std::string& url) {
  // What WebKit reports before a page can arrive comes first, if the test did not raise it.
  Decide();
  if (lane_->written() == Written::Shown) Submit();
  committed_ = url;
  if (closed_) return;  // a closed page shows nothing more
  crashed_ = false;
  requested_ = true;
  owed_ = true;
  document.reset();  // empty until it completes
  location = url;
  // History: a new page is a new entry after the current one; a reload keeps its entry.
  if (pending_ == Pending::History && pending_at_ >= 0 &&
      pending_at_ < static_cast<int>(history_.size())) {
    history_at_ = pending_at_;
  } else if (pending_ != Pending::Reload && (history_at_ < 0 || history_[history_at_] != url)) {
    history_.resize(static_cast<std::size_t>(history_at_ + 1));
    history_.push_back(url);
    ++history_at_;
  }
  pending_ = Pending::None;
  pending_at_ = -1;
  // After the submission, the site's answer: what waited for a login goes ahead.
  lane_->Committed();
}

Document& Engine::Complete(const std::string& url, std::unique_ptr<Document> doc) {
  if (committed_ != url) Commit(url);
  committed_.clear();
  std::unique_ptr<Document> arrived = doc ? std::move(doc) : std::make_unique<Document>();
  Document& d = *arrived;
  if (closed_) return d;  // a closed page reports nothing more
  document = std::move(arrived);
  owed_ = false;
  if (events) events->DocumentComplete(url);
  return d;
}

void Engine::CompleteFrame(const std::string& url, std::unique_ptr<Document> doc) {
  if (closed_ || crashed_) return;
  if (doc) document = std::move(doc);
  owed_ = false;
  if (events) events->DocumentComplete(url);
}

void Engine::EndPage() {
  lane_->Ended();
  if (events) events->PageLost();
  // A load the program may be waiting for ends without a document, as a failed load does.
  if (!owed_ || !events) return;
  owed_ = false;
  events->DocumentComplete(location);
}

void Engine::CloseWindow() {
  closed_ = true;
  EndPage();
}

void Engine::EndWebProcess() {
  crashed_ = true;
  document.reset();
  EndPage();
}

// --- the factory ---

std::unique_ptr<platform::BrowserEngine> BrowserFactory::Create(platform::BrowserEngine* related) {
  if (fail_next > 0) {
    --fail_next;
    return nullptr;
  }
  auto e = std::make_unique<Engine>(*this, static_cast<Engine*>(related),
                                    static_cast<int>(created.size()) + 1);
  created.push_back(e.get());
  live.push_back(e.get());
  return e;
}

BrowserFactory::~BrowserFactory() = default;

bool BrowserFactory::alive(const Engine* e) const {
  return std::find(live.begin(), live.end(), e) != live.end();
}

bool BrowserFactory::Lives(const Engine* e, int serial) const {
  return alive(e) && e->serial == serial;  // not another engine made at the same address
}

namespace {

// One scripted transfer: a one-shot timer releases the reply (or the end of the time limit).
class HttpTransfer : public platform::HttpTransfer {
 public:
  HttpTransfer(Scheduler& scheduler, int& open) : scheduler_(scheduler), open_(open) { ++open_; }
  ~HttpTransfer() override {
    *alive_ = false;
    if (timer_) scheduler_.RemoveTimer(timer_);
    --open_;
  }
  void Release(int after_ms, std::function<void(const std::shared_ptr<bool>&)> what) {
    timer_ = scheduler_.AddTimer(after_ms, [this, what] {
      scheduler_.RemoveTimer(std::exchange(timer_, 0));
      what(alive_);  // may end this transfer
    });
  }

 private:
  Scheduler& scheduler_;
  int& open_;
  int timer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<platform::HttpTransfer> Http::Get(const platform::HttpRequest& request,
                                                  platform::HttpReceiver& receiver) {
  requests.push_back(request);
  auto transfer = std::make_unique<HttpTransfer>(scheduler_, open);
  auto found = replies.find(request.url);
  Reply reply = found == replies.end() ? Reply{.answers = false, .delay_ms = 0} : found->second;
  const int limit =
      request.total_timeout_ms > 0 ? request.total_timeout_ms : std::numeric_limits<int>::max();
  if (!reply.answers || reply.delay_ms >= limit) {
    transfer->Release(std::min(reply.answers ? limit : reply.delay_ms, limit),
                      [&receiver](const std::shared_ptr<bool>&) { receiver.Ended(false); });
    return transfer;
  }
  transfer->Release(reply.delay_ms, [&receiver, reply](const std::shared_ptr<bool>& alive) {
    receiver.Answered(reply.status);
    std::size_t end = std::min(reply.body.size(), reply.cut_after.value_or(reply.body.size()));
    for (std::size_t at = 0; at < end && *alive; at += reply.piece)
      receiver.Received(std::string_view(reply.body).substr(at, std::min(reply.piece, end - at)));
    if (*alive) receiver.Ended(!reply.cut_after || *reply.cut_after >= reply.body.size());
  });
  return transfer;
}

}  // namespace fake
