#include "platform/gtk/curl_http.h"

#include <curl/curl.h>
#include <glib-unix.h>
#include <glib.h>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::gtk {

namespace {

struct Transfer;

}  // namespace

// The multi handle, the GLib sources that drive it, and the transfers on their way. What curl
// hands over in its callbacks waits in the transfer; the receivers hear of it only after curl
// has returned, so a receiver may end its own or any other transfer.
struct CurlHttp::Impl {
  Impl();
  ~Impl();

  void Action(curl_socket_t socket, int events);
  void Deliver();
  void DeliverSoon();
  void Guarded(void (Impl::*step)());
  Transfer* Live(int id) {
    auto it = live.find(id);
    return it == live.end() ? nullptr : it->second;
  }

  CURLM* multi = nullptr;
  guint timer = 0;
  guint idle = 0;
  std::map<curl_socket_t, guint> watches;
  std::map<int, Transfer*> live;
  int next_id = 1;
  // Takes an exception a receiver threw (GlibScheduler::Escaped).
  std::function<void(std::exception_ptr)> escaped;
};

namespace {

struct Transfer : platform::HttpTransfer {
  Transfer(CurlHttp::Impl* owner, int id, platform::HttpReceiver& receiver)
      : impl(owner), id(id), receiver(receiver) {}
  ~Transfer() override {
    if (impl) {
      impl->live.erase(id);
      if (added) curl_multi_remove_handle(impl->multi, easy);
    }
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  CurlHttp::Impl* impl;
  const int id;
  platform::HttpReceiver& receiver;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;
  std::deque<std::string> pieces;  // body received and not yet told
  bool answer_told = false;
  bool done = false, end_told = false;
  CURLcode result = CURLE_OK;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->pieces.emplace_back(data, size * count);
  return size * count;
}

gboolean OnFd(gint fd, GIOCondition condition, gpointer user) {
  int events = 0;
  if (condition & G_IO_IN) events |= CURL_CSELECT_IN;
  if (condition & G_IO_OUT) events |= CURL_CSELECT_OUT;
  if (condition & (G_IO_ERR | G_IO_HUP)) events |= CURL_CSELECT_ERR;
  static_cast<CurlHttp::Impl*>(user)->Action(fd, events);
  // curl may have dropped or replaced this watch meanwhile; a source removed while it runs is
  // destroyed whatever it returns.
  return G_SOURCE_CONTINUE;
}

int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
  auto* impl = static_cast<CurlHttp::Impl*>(user);
  auto it = impl->watches.find(socket);
  if (it != impl->watches.end()) {
    g_source_remove(it->second);
    impl->watches.erase(it);
  }
  if (what == CURL_POLL_REMOVE) return 0;
  int condition = 0;
  if (what & CURL_POLL_IN) condition |= G_IO_IN;
  if (what & CURL_POLL_OUT) condition |= G_IO_OUT;
  impl->watches[socket] = g_unix_fd_add(socket, static_cast<GIOCondition>(condition), OnFd, impl);
  return 0;
}

gboolean OnTimeout(gpointer user) {
  auto* impl = static_cast<CurlHttp::Impl*>(user);
  impl->timer = 0;
  impl->Action(CURL_SOCKET_TIMEOUT, 0);
  return G_SOURCE_REMOVE;
}

int OnTimer(CURLM*, long timeout_ms, void* user) {
  auto* impl = static_cast<CurlHttp::Impl*>(user);
  if (impl->timer) {
    g_source_remove(impl->timer);
    impl->timer = 0;
  }
  if (timeout_ms >= 0) impl->timer = g_timeout_add(static_cast<guint>(timeout_ms), OnTimeout, impl);
  return 0;
}

gboolean OnIdle(gpointer user) {
  auto* impl = static_cast<CurlHttp::Impl*>(user);
  impl->idle = 0;
  impl->Guarded(&CurlHttp::Impl::Deliver);
  return G_SOURCE_REMOVE;
}

}  // namespace

CurlHttp::Impl::Impl() {
  // Before any other curl call, on the one thread the programs have.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, OnSocket);
  curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, OnTimer);
  curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
}

CurlHttp::Impl::~Impl() {
  for (auto& [id, t] : live) {
    if (t->added) curl_multi_remove_handle(multi, t->easy);
    t->added = false;
    t->impl = nullptr;
  }
  live.clear();
  for (auto& [socket, watch] : watches) g_source_remove(watch);
  if (timer) g_source_remove(timer);
  if (idle) g_source_remove(idle);
  curl_multi_cleanup(multi);
}

void CurlHttp::Impl::Guarded(void (Impl::*step)()) {
  // GLib's C loop is never unwound: what a receiver throws goes to the program's loop.
  try {
    (this->*step)();
  } catch (...) {
    if (!escaped) throw;
    escaped(std::current_exception());
  }
}

void CurlHttp::Impl::Action(curl_socket_t socket, int events) {
  int running = 0;
  curl_multi_socket_action(multi, socket, events, &running);
  Guarded(&Impl::Deliver);
}

void CurlHttp::Impl::DeliverSoon() {
  if (!idle) idle = g_idle_add(OnIdle, this);
}

void CurlHttp::Impl::Deliver() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* user = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
    auto* t = reinterpret_cast<Transfer*>(user);
    t->done = true;
    t->result = message->data.result;
  }
  std::vector<int> due;
  for (auto& [id, t] : live)
    if (!t->pieces.empty() || (t->done && !t->end_told)) due.push_back(id);
  // Each step looks the transfer up again: the receiver before it may have ended it.
  for (int id : due) {
    Transfer* t = Live(id);
    if (t && !t->answer_told) {
      long status = 0;
      if (t->easy) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      if (status > 0) {
        t->answer_told = true;
        t->receiver.Answered(static_cast<int>(status));
        t = Live(id);
      }
    }
    while (t && t->answer_told && !t->pieces.empty()) {
      std::string piece = std::move(t->pieces.front());
      t->pieces.pop_front();
      t->receiver.Received(piece);
      t = Live(id);
    }
    if (t && t->done && !t->end_told) {
      t->end_told = true;
      t->receiver.Ended(t->answer_told && t->result == CURLE_OK);
    }
  }
}

CurlHttp::CurlHttp(std::function<void(std::exception_ptr)> escaped)
    : impl_(std::make_unique<Impl>()) {
  impl_->escaped = std::move(escaped);
}

CurlHttp::~CurlHttp() = default;

std::unique_ptr<platform::HttpTransfer> CurlHttp::Get(const platform::HttpRequest& request,
                                                      platform::HttpReceiver& receiver) {
  auto t = std::make_unique<Transfer>(impl_.get(), impl_->next_id++, receiver);
  impl_->live[t->id] = t.get();
  t->easy = curl_easy_init();
  if (!t->easy) {
    t->done = true;
    t->result = CURLE_FAILED_INIT;
    impl_->DeliverSoon();
    return t;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, request.agent.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout_ms));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout_ms));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Each fetch is a connection of its own, closed when it ends, as the original client's were.
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  // Fresh from the server: no cache on the way may answer.
  t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
  t->headers = curl_slist_append(t->headers, "Pragma: no-cache");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(t.get()));
  // The transfer starts from curl's timer, on the loop: nothing is told inside this call.
  if (curl_multi_add_handle(impl_->multi, e) == CURLM_OK) {
    t->added = true;
  } else {
    t->done = true;
    t->result = CURLE_FAILED_INIT;
    impl_->DeliverSoon();
  }
  return t;
}

}  // namespace platform::gtk
