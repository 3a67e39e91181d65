/*
 * Buffers a transfer's body so it can be pulled in bounded reads. The open callback fires once, at
 * the first non-empty piece or at the end; later pieces queue, and a Read that finds nothing
 * stores a ready callback which the next piece or the end runs once.
 */
#include "platform/http.h"

#include <algorithm>
#include <utility>

namespace platform {

HttpReader::~HttpReader() { Close(); }

void HttpReader::Open(const HttpRequest& request, std::function<void(bool)> opened) {
  Close();
  opened_ = std::move(opened);
  transfer_ = http_.Get(request, *this);
}

void HttpReader::Close() {
  transfer_.reset();
  opened_ = nullptr;
  ready_ = nullptr;
  pieces_.clear();
  offset_ = 0;
  status_ = 0;
  answered_ = ended_ = complete_ = false;
  available_at_open_ = 0;
}

void HttpReader::Answered(int status) {
  answered_ = true;
  status_ = status;
}

void HttpReader::Received(std::string_view piece) {
  if (piece.empty()) return;
  pieces_.emplace_back(piece);
  if (opened_) {
    available_at_open_ = piece.size();
    Opened(true);
  } else {
    Wake();
  }
}

void HttpReader::Ended(bool complete) {
  ended_ = true;
  complete_ = complete;
  if (opened_) {
    Opened(answered_);
  } else {
    Wake();
  }
}

void HttpReader::Opened(bool ok) {
  // Cleared before the call, so a callback that opens again keeps its new callback.
  auto opened = std::exchange(opened_, nullptr);
  opened(ok);
}

void HttpReader::Wake() {
  if (auto ready = std::exchange(ready_, nullptr)) ready();
}

HttpReader::ReadResult HttpReader::Read(std::size_t max, std::string& out,
                                        std::function<void()> ready) {
  if (max == 0) return ReadResult::End;
  if (!pieces_.empty()) {
    const std::string& front = pieces_.front();
    // With 10 bytes left in the front piece and max 4, three reads take 4, 4 and 2.
    std::size_t take = std::min(max, front.size() - offset_);
    out.append(front, offset_, take);
    offset_ += take;
    if (offset_ == front.size()) {
      pieces_.pop_front();
      offset_ = 0;
    }
    return ReadResult::Data;
  }
  if (ended_) return complete_ ? ReadResult::End : ReadResult::Failed;
  ready_ = std::move(ready);
  return ReadResult::Wait;
}

}  // namespace platform
