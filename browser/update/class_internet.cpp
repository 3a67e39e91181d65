/*
 * Runs one fetch over platform::HttpReader. Open makes the reader, OpenUrl records the bytes
 * available at open as the chunk size, ReadAll appends chunks into a GrowingText until the reader
 * ends or fails, and Close drops it all. Open must come first, since OpenUrl and ReadStep use
 * reader_.
 */
#include "browser/update/class_internet.h"

#include <utility>

#include "config.h"

namespace mirabo {

GrowingText::GrowingText(std::size_t chunk) : chunk_(chunk), capacity_(5 * chunk) {
  text_.reserve(capacity_);
}

void GrowingText::Append(std::string_view bytes) {
  text_ += bytes;
  // Chunk 100 starts with room for 500; after 400 bytes, 500 > 500 fails and the room grows to
  // 600.
  if (capacity_ > text_.size() + chunk_) return;
  capacity_ += chunk_;
  text_.reserve(capacity_);
}

ClassInternet::ClassInternet(platform::Http* http) : http_(http) {}

bool ClassInternet::Open(const std::string& agent) {
  if (!http_) return false;
  agent_ = agent;
  reader_.emplace(*http_);
  return true;
}

void ClassInternet::OpenUrl(const std::string& url, std::function<void(bool)> done) {
  platform::HttpRequest request{url, agent_, config::kHttpConnectTimeoutMs,
                                config::kHttpTotalTimeoutMs};
  reader_->Open(request, [this, done = std::move(done)](bool answered) {
    // A failed open leaves chunk size 0.
    chunk_size_ = answered ? reader_->available_at_open() : 0;
    done(answered);
  });
}

void ClassInternet::ReadAll(std::function<void(std::optional<std::string>)> done) {
  result_ = GrowingText(chunk_size_);
  read_done_ = std::move(done);
  ReadStep();
}

void ClassInternet::ReadStep() {
  for (;;) {
    std::string piece;
    // On Wait the loop returns; the reader calls ReadStep again when more bytes have come.
    switch (reader_->Read(chunk_size_, piece, [this] { ReadStep(); })) {
      case platform::HttpReader::ReadResult::Data:
        result_.Append(piece);
        continue;
      case platform::HttpReader::ReadResult::End:
        // read_done_ is emptied before it is called, so it runs once.
        std::exchange(read_done_, nullptr)(result_.text());
        return;
      case platform::HttpReader::ReadResult::Failed:
        std::exchange(read_done_, nullptr)(std::nullopt);
        return;
      case platform::HttpReader::ReadResult::Wait:
        return;
    }
  }
}

void ClassInternet::Close() {
  read_done_ = nullptr;
  result_ = GrowingText();
  reader_.reset();
}

}  // namespace mirabo
