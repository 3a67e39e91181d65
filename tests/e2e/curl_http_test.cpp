// HTTP on libcurl and the GLib loop, against a small server of the test's own on a loopback
// port: answers of any status with their bodies, no server, a time-out, a body cut off, the
// agent name and the no-cache request, and a loop that keeps running while the server stalls.
#include "platform/gtk/curl_http.h"

#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/gtk_events.h"

namespace {

// What a transfer told, in order.
struct Heard : platform::HttpReceiver {
  // Records the status. Its presence is what Received checks for.
  void Answered(int s) override { status = s; }
  void Received(std::string_view piece) override {
    EXPECT_TRUE(status) << "a piece before the answer";
    body += piece;
    ++pieces;
  }
  // Flags a second Ended as a failure, then runs on_end, if set, after the fields are final.
  void Ended(bool c) override {
    EXPECT_FALSE(ended) << "ended twice";
    ended = true;
    complete = c;
    if (on_end) on_end();
  }
  std::optional<int> status;
  std::string body;
  int pieces = 0;
  bool ended = false, complete = false;
  std::function<void()> on_end;
};

// A port on loopback that nothing listens on.
int ClosedPort() {
  // Binding port 0 makes the kernel choose a free loopback port. getsockname reads it back, and
  // closing the socket leaves nothing listening there.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

class CurlHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers run on the server thread, so the headers are written under m. The tests read them
    // under m as well.
    server.Get("/body", [this](const httplib::Request& r, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m);
      agent = r.get_header_value("User-Agent");
      cache_control = r.get_header_value("Cache-Control");
      res.set_content(big, "application/octet-stream");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>no such file</html>", "text/html");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "text/plain");
    });
    // Holds the answer until released is set, for at most 10 seconds. TearDown sets released, so
    // the server can stop without waiting out the stall.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
      res.set_content("late", "text/plain");
    });
    // Announces the whole length, sends half of it and closes the connection.
    server.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with the running offset. The first call writes half of big:
      // 300003 / 2 = 150001 bytes. The next call sees offset 150001, returns false and ends the
      // stream short of the announced 300003 bytes.
      res.set_content_provider(big.size(), "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= big.size() / 2) return false;
                                 sink.write(big.data(), big.size() / 2);
                                 return true;
                               });
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    ASSERT_TRUE(e2e::PumpUntil([this] { return server.is_running(); }, 5000));
  }
  // Releases the stalled handler before stop. Otherwise join would wait up to 10 seconds for it.
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(m);
      released = true;
    }
    cv.notify_all();
    server.stop();
    if (thread.joinable()) thread.join();
  }
  // total_ms is the limit on the whole transfer, which the stall case shortens to 600.
  platform::HttpRequest Request(const std::string& path, int total_ms = 10000) {
    return {"http://127.0.0.1:" + std::to_string(port) + path, "TestAgent", 5000, total_ms};
  }

  // 300003 bytes: enough that a transfer arrives in several pieces, ending with a marker.
  std::string big = std::string(300000, 'x') + "end";
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  std::string agent, cache_control;
  std::exception_ptr escaped;
  // Declared last, so it is destroyed first, before the server and the state its handler writes
  // to. Exceptions from receivers land in escaped.
  platform::gtk::CurlHttp http{[this](std::exception_ptr e) { escaped = e; }};
};

// Each case uses its own receiver and waits for Ended before checking the status, the completeness
// and the whole body.
TEST_F(CurlHttpTest, AnswersOfEveryStatusBringTheirBodies) {
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/body", 200, big}, {"/missing", 404, "<html>no such file</html>"}, {"/empty", 200, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Heard heard;
    auto transfer = http.Get(Request(c.path), heard);
    // Get only starts the transfer. Everything is told later, from the loop.
    EXPECT_FALSE(heard.status) << "nothing is told inside Get";
    ASSERT_TRUE(e2e::PumpUntil([&] { return heard.ended; }, 10000));
    EXPECT_EQ(heard.status, c.status);
    EXPECT_TRUE(heard.complete);
    EXPECT_EQ(heard.body, c.body);
  }
  // agent and cache_control were written on the server thread.
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(agent, "TestAgent");
  EXPECT_EQ(cache_control, "no-cache");
}

TEST_F(CurlHttpTest, NoServerAndATimeOutEndWithoutAnAnswer) {
  Heard refused;
  platform::HttpRequest request = Request("/body");
  request.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/body";
  auto a = http.Get(request, refused);
  ASSERT_TRUE(e2e::PumpUntil([&] { return refused.ended; }, 10000));
  EXPECT_FALSE(refused.status);
  EXPECT_FALSE(refused.complete);

  // The server stalls; the loop goes on meanwhile, and the time limit ends the wait.
  Heard stalled;
  int ticks = 0;
  // A 20 ms timer counts loop turns while the stalled request waits. With the 600 ms limit about
  // 30 ticks are possible, and at least 10 shows the loop was not blocked.
  guint tick = g_timeout_add(
      20,
      [](gpointer p) {
        ++*static_cast<int*>(p);
        return gboolean(G_SOURCE_CONTINUE);
      },
      &ticks);
  const auto started = std::chrono::steady_clock::now();
  auto b = http.Get(Request("/stall", 600), stalled);
  ASSERT_TRUE(e2e::PumpUntil([&] { return stalled.ended; }, 10000));
  g_source_remove(tick);
  const auto waited = std::chrono::steady_clock::now() - started;
  // 550 rather than 600 leaves room for timer coarseness. The upper bound shows the limit, not the
  // server's 10-second stall, ended the wait.
  EXPECT_GE(waited, std::chrono::milliseconds(550));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  EXPECT_GE(ticks, 10) << "the loop ran while the server stalled";
  EXPECT_FALSE(stalled.status);
  EXPECT_FALSE(stalled.complete);
}

TEST_F(CurlHttpTest, ABodyCutOffIsNoCompleteAnswer) {
  Heard heard;
  auto transfer = http.Get(Request("/cut"), heard);
  ASSERT_TRUE(e2e::PumpUntil([&] { return heard.ended; }, 10000));
  EXPECT_EQ(heard.status, 200);
  EXPECT_FALSE(heard.complete);
  EXPECT_LT(heard.body.size(), big.size());
}

TEST_F(CurlHttpTest, AReceiverMayEndTransfersWhileBeingTold) {
  // The first piece ends the transfer: nothing more is told, and others go on.
  Heard second;
  std::unique_ptr<platform::HttpTransfer> a, b;
  struct Ender : Heard {
    std::unique_ptr<platform::HttpTransfer>* self = nullptr;
    void Received(std::string_view piece) override {
      Heard::Received(piece);
      // Destroys transfer a from inside its own callback. The test then expects no more pieces for
      // it and no Ended.
      self->reset();
    }
  } ender;
  ender.self = &a;
  a = http.Get(Request("/body"), ender);
  b = http.Get(Request("/body"), second);
  // Waits for both transfers, so the first transfer's end is not mistaken for silence.
  ASSERT_TRUE(e2e::PumpUntil([&] { return second.ended && ender.pieces > 0; }, 10000));
  EXPECT_EQ(ender.pieces, 1);
  EXPECT_FALSE(ender.ended);
  EXPECT_EQ(second.body, big);

  // An exception from a receiver goes to the program's loop, not through GLib.
  struct Thrower : Heard {
    // Throws inside the callback. The test passes only if CurlHttp hands the exception to the
    // handler that sets escaped.
    void Ended(bool) override { throw std::runtime_error("from a receiver"); }
  } thrower;
  auto c = http.Get(Request("/empty"), thrower);
  ASSERT_TRUE(e2e::PumpUntil([&] { return escaped != nullptr; }, 10000));
}

}  // namespace
