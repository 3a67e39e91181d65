#include "hobnest-sim/sim.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "hobnest-sim/site.h"

namespace hobnest {

// AddMember locks impl_->mu, so Impl has to exist already; the initializer list creates it first.
Sim::Sim() : impl_(std::make_unique<Impl>()) {
  AddMember("taro", "taro-pass", "太郎");
  AddMember("hanako", "hanako-pass", "花子");
  AddMember("jiro", "jiro-pass", "次郎");
}

// Stopping here joins the server thread before impl_ is destroyed; destroying a std::thread that
// is still joinable would call std::terminate.
Sim::~Sim() { Stop(); }

int Sim::Start(int port) {
  // A running sim is not restarted: the call returns -1 and the current server keeps serving.
  if (impl_->server) return -1;
  return Serve(std::make_unique<httplib::Server>(), port);
}

int Sim::StartTls(const std::string& certificate_file, const std::string& key_file, int port) {
  if (impl_->server) return -1;
  auto server = std::make_unique<httplib::SSLServer>(certificate_file.c_str(), key_file.c_str());
  // An unusable certificate or key fails here, before any port is bound.
  if (!server->is_valid()) return -1;
  return Serve(std::move(server), port);
}

int Sim::Serve(std::unique_ptr<httplib::Server> server, int port) {
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    impl_->Serve(req, res);
  };
  // The update host's files first: they are no pages.
  server->Get("/Software/.*", [this](const httplib::Request& req, httplib::Response& res) {
    impl_->ServeUpdate(req, res);
  });
  server->Get(".*", serve);
  server->Post(".*", serve);
  // Only SO_REUSEADDR: the library's default SO_REUSEPORT would let a second sim share a port.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server->set_keep_alive_timeout(1);  // lets Stop() finish soon after a browser's last request
  // The sink is copied under mu and called after the lock is released, so a slow sink does not
  // hold up requests, and a sink that calls back into Sim cannot deadlock on mu.
  server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::function<void(const std::string&)> sink;
    {
      std::lock_guard<std::mutex> lock(impl_->mu);
      sink = impl_->sink;
    }
    // e.g. "GET /selfclose.jsp?auto=1 -> 200".
    if (sink) sink(req.method + " " + req.target + " -> " + std::to_string(res.status));
  });

  // With port 0, bind_to_any_port returns the port it chose or -1; otherwise the bool from
  // bind_to_port becomes port or -1. Testing bound <= 0 also rejects 0.
  int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                        : (server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return -1;
  impl_->port = bound;
  impl_->server = std::move(server);
  // The thread holds only a raw pointer; impl_->server keeps ownership, and Stop joins the thread
  // before it resets the pointer.
  impl_->thread = std::thread([s = impl_->server.get()] { s->listen_after_bind(); });
  // stop() only reaches a server whose accept loop has begun, so Start returns after that.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls every 1 ms for up to 5 s; on timeout, Stop joins the thread and clears the server, and
  // the caller gets -1.
  while (!impl_->server->is_running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      Stop();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return bound;
}

// Without a server this does nothing, so an explicit Stop followed by the destructor's Stop is
// harmless. stopping is set before stop() so that a stalling update answer gives up its wait, and
// it is cleared at the end so that a later Start stalls again.
void Sim::Stop() {
  if (!impl_->server) return;
  impl_->stopping = true;
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
  impl_->port = -1;
  impl_->stopping = false;
}

int Sim::port() const { return impl_->port; }

// Returns a snapshot taken under mu; server threads can keep appending after it is returned.
std::vector<Request> Sim::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->requests;
}

std::vector<FormPost> Sim::Posts() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->posts;
}

void Sim::ClearLog() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->requests.clear();
  impl_->posts.clear();
}

void Sim::AddMember(const std::string& id_utf8, const std::string& password_utf8,
                    const std::string& nickname_utf8) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // An existing ID is updated in place, so each ID appears in members at most once.
  if (Member* m = impl_->FindMember(id_utf8)) {
    m->password = password_utf8;
    m->nickname = nickname_utf8;
  } else {
    impl_->members.push_back({id_utf8, password_utf8, nickname_utf8});
  }
}

void Sim::SetLoggedInElsewhere(const std::string& id_utf8, bool on) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (on) {
    impl_->elsewhere.insert(id_utf8);
  } else {
    impl_->elsewhere.erase(id_utf8);
  }
}

std::vector<Member> Sim::Members() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->members;
}

std::string Sim::AvatarCode(const std::string& id_utf8) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  const Member* m = impl_->FindMember(id_utf8);
  return m ? impl_->AvatarOf(*m) : std::string();
}

void Sim::SetGuestbookRefuses(const std::string& owner_id_utf8, Refusal how) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // None erases the entry, so the map only ever holds owners whose guestbooks refuse.
  if (how == Refusal::None) {
    impl_->refusing_guestbooks.erase(owner_id_utf8);
  } else {
    impl_->refusing_guestbooks[owner_id_utf8] = how;
  }
}

void Sim::SetAvatarCodesWithheld(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->avatar_codes_withheld = on;
}

std::vector<GuestbookPost> Sim::Guestbook(const std::string& owner_id_utf8) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->guestbooks.find(owner_id_utf8);
  // Uses find rather than operator[], so asking about an unknown owner creates no empty guestbook
  // in Guestbooks().
  return it == impl_->guestbooks.end() ? std::vector<GuestbookPost>() : it->second;
}

std::map<std::string, std::vector<GuestbookPost>> Sim::Guestbooks() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->guestbooks;
}

void Sim::LinkFromHomepage(const std::string& owner_id_utf8, const std::string& linked_id_utf8) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // operator[] creates the owner's list on first use; repeated IDs are kept, and the order of
  // calls is preserved.
  impl_->homepage_links[owner_id_utf8].push_back(linked_id_utf8);
}

void Sim::SetNoHomepageAnswer(NoHomepage how) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->no_homepage = how;
}

void Sim::SetLogSink(std::function<void(const std::string& line)> sink) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->sink = std::move(sink);
}

// cond runs without mu held, and the accessors it calls take the lock themselves. cond is tested
// before the deadline, so a timeout_ms of 0 still evaluates it once.
bool Sim::WaitFor(std::function<bool(const Sim&)> cond, int timeout_ms) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    if (cond(*this)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace hobnest
