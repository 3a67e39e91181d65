// The maker's side of the stand-in site: the update host with the newest release number and
// archive, each answer switchable for the tests and the demo, and the support board.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "hobnest-sim/site.h"

namespace hobnest {

namespace {

constexpr std::string_view kReleaseFile = "/Software/Mirabo.txt";
constexpr std::string_view kArchiveFile = "/Software/Mirabo.lzh";

}  // namespace

// Built once, on the first call, as a function-local static: a 16-byte header, then the low byte
// of each xorshift32 step until the string holds 300 * 1024 = 307200 bytes.
const std::string& Sim::Archive() {
  // 300 KiB that no cache or compression could make up: a fixed pseudo-random sequence.
  static const std::string archive = [] {
    std::string bytes = "MIRABO ARCHIVE\r\n";
    std::uint32_t x = 2463534242u;
    while (bytes.size() < 300 * 1024) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      bytes += static_cast<char>(x & 0xFF);
    }
    return bytes;
  }();
  return archive;
}

// Each setter takes mu, the lock under which ServeUpdate copies these settings, so an answer never
// mixes an old and a new value.
void Sim::SetUpdateAnswer(UpdateAnswer how) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->update_answer = how;
}

void Sim::SetReleaseNumber(const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->release_number = text;
}

void Sim::SetStallMs(int ms) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->stall_ms = ms;
}

// Logs the request and copies the settings under the lock, then answers without it, so a stall
// never holds the setters back.
void Sim::Impl::ServeUpdate(const httplib::Request& req, httplib::Response& res) {
  Sim::UpdateAnswer how;
  std::string number;
  int stall_for;
  {
    std::lock_guard<std::mutex> lock(mu);
    requests.push_back({req.method,
                        req.path,
                        {},
                        req.get_header_value("Cookie"),
                        req.get_header_value("User-Agent")});
    how = update_answer;
    number = release_number;
    stall_for = stall_ms;
  }
  const bool archive = req.path == kArchiveFile;
  // Any path other than the two files gets 404, whatever answer is set.
  if (!archive && req.path != kReleaseFile) how = Sim::UpdateAnswer::NotFound;
  switch (how) {
    case Sim::UpdateAnswer::ErrorPage:
      res.status = 500;
      res.set_content(
          "<html><head><title>500 Internal Server Error</title></head><body>"
          "<h1>Internal Server Error</h1><p>The server could not answer.</p></body></html>",
          "text/html");
      return;
    case Sim::UpdateAnswer::NotFound:
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    case Sim::UpdateAnswer::Stall: {
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stall_for);
      // Polls every 10 ms so that stopping ends the wait early; once the time is up, the normal
      // file is served.
      while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      break;
    }
    case Sim::UpdateAnswer::CutArchive:
      if (archive) {
        // The whole length is announced; half of it comes, then the connection closes.
        const std::string& bytes = Sim::Archive();
        // Announces all 307200 bytes. The first call, at offset 0, writes 153600 of them; the next
        // call comes at offset 153600, where returning false ends the connection short.
        res.set_content_provider(bytes.size(), "application/octet-stream",
                                 [&bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset >= bytes.size() / 2) return false;
                                   sink.write(bytes.data(), bytes.size() / 2);
                                   return true;
                                 });
        return;
      }
      // On the release-number file, CutArchive answers as Files does.
      break;
    case Sim::UpdateAnswer::Files:
      break;
  }
  if (archive) {
    res.set_content(Sim::Archive(), "application/octet-stream");
  } else {
    res.set_content(number, "text/plain");
  }
}

Reply Sim::Impl::SupportBoard(Ctx& c) {
  // The owner comes from the homepage query parameter and goes through Html before it reaches the
  // heading.
  const std::string owner = c.Query("homepage");
  return {200,
          Standard(c, "サポート掲示板",
                   "<h2>" + Html(owner) +
                       " のサポート掲示板</h2>\n"
                       "<div class=\"box\">Mirabo についての質問や要望はこちらへどうぞ。</div>")};
}

}  // namespace hobnest
