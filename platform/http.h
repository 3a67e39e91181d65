// HTTP fetches on the GUI thread's loop. A program asks for an address and is told, from the
// loop, what comes back: the answer's status, its body piece by piece and how the transfer ended.
// No call waits for the network, and every wait has its limits: the connection and the whole
// transfer give up after their time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct HttpRequest {
  std::string url;
  std::string agent;  // the User-Agent sent
  int connect_timeout_ms = 0;
  int total_timeout_ms = 0;  // the whole transfer, answer and body
};

// What a transfer tells, from the loop and never inside the call that started it: Answered at
// most once and before any piece of the body, then the pieces, then Ended exactly once. Ended
// without Answered: no answer came at all (no connection, an unknown host, a time-out before the
// answer). complete is false when the body broke off (the connection cut, the time ran out).
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  virtual void Answered(int status) = 0;
  virtual void Received(std::string_view piece) = 0;
  virtual void Ended(bool complete) = 0;
};

// One request on its way. Destroying it ends the transfer; the receiver hears nothing more.
class HttpTransfer {
 public:
  virtual ~HttpTransfer() = default;
};

class Http {
 public:
  virtual ~Http() = default;
  // A GET of request.url, fresh from the server (no cache); redirections are followed.
  virtual std::unique_ptr<HttpTransfer> Get(const HttpRequest& request, HttpReceiver& receiver) = 0;
};

// A fetch read the way the original client read one: open the address (which ends when the
// answer and the first piece of its body are there, or the answer ended without a body), then
// read in steps of at most a given size. What has arrived waits in the reader until it is read.
class HttpReader : private HttpReceiver {
 public:
  explicit HttpReader(Http& http) : http_(http) {}
  ~HttpReader() override;
  HttpReader(const HttpReader&) = delete;
  HttpReader& operator=(const HttpReader&) = delete;

  // Starts the fetch. opened(true) once the answer is there, with any status; opened(false) when
  // no answer came. Called from the loop.
  void Open(const HttpRequest& request, std::function<void(bool)> opened);
  int status() const { return status_; }
  // The bytes there were to read when the open ended: the first piece of the body.
  std::size_t available_at_open() const { return available_at_open_; }

  enum class ReadResult {
    Data,    // bytes were taken
    End,     // the body is over (also when max is 0)
    Failed,  // the body broke off
    Wait,    // nothing to take yet: `ready` runs once more has come
  };
  // Takes up to max bytes that have arrived and appends them to out.
  ReadResult Read(std::size_t max, std::string& out, std::function<void()> ready);

  // Ends the transfer; nothing is called any more.
  void Close();

 private:
  void Answered(int status) override;
  void Received(std::string_view piece) override;
  void Ended(bool complete) override;
  void Opened(bool ok);
  void Wake();

  Http& http_;
  std::unique_ptr<HttpTransfer> transfer_;
  std::function<void(bool)> opened_;
  std::function<void()> ready_;
  std::deque<std::string> pieces_;
  std::size_t offset_ = 0;  // into pieces_.front()
  int status_ = 0;
  bool answered_ = false, ended_ = false, complete_ = false;
  std::size_t available_at_open_ = 0;
};

}  // namespace platform
