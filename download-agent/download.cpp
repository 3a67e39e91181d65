/*
 * Runs one fetch over the platform's HTTP reader in three calls that must come in order: Open
 * makes the reader, OpenUrl sends the request, and SaveTo pumps the body into an atomic file.
 * SaveStep reads until the reader says Wait, and the reader's callback calls it again. Saved is
 * its only exit: it abandons or commits the file, drops the reader and fires the caller's
 * callback.
 */
#include "download-agent/download.h"

#include <utility>

#include "config.h"

namespace grabbit {

bool Download::Open(const std::string& agent) {
  if (!http_) return false;
  agent_ = agent;
  reader_.emplace(*http_);
  return true;
}

void Download::OpenUrl(const std::string& url, std::function<void(bool)> done) {
  platform::HttpRequest request{url, agent_, config::kHttpConnectTimeoutMs,
                                config::kArchiveTotalTimeoutMs};
  reader_->Open(request, [this, done = std::move(done)](bool answered) {
    chunk_size_ = answered ? reader_->available_at_open() : 0;
    done(answered);
  });
}

void Download::SaveTo(const text::FileName& file, std::function<void(bool)> done) {
  save_done_ = std::move(done);
  const int status = reader_->status();
  if (status < 200 || status > 299) return Saved(false);  // an error page is no archive
  file_.emplace(file);
  if (!file_->ok()) return Saved(false);
  saved_ = 0;
  SaveStep();
}

void Download::SaveStep() {
  for (;;) {
    std::string piece;
    switch (reader_->Read(chunk_size_, piece, [this] { SaveStep(); })) {
      case platform::HttpReader::ReadResult::Data:
        if (!file_->Write(piece)) return Saved(false);
        saved_ += piece.size();
        continue;
      case platform::HttpReader::ReadResult::End:
        return Saved(saved_ > 0 && file_->Commit());  // nothing received is no archive either
      case platform::HttpReader::ReadResult::Failed:
        return Saved(false);
      case platform::HttpReader::ReadResult::Wait:
        return;
    }
  }
}

void Download::Saved(bool whole) {
  if (file_ && !whole) file_->Abandon();
  file_.reset();
  reader_.reset();
  // The callback is taken out before it runs, so a SaveTo started from inside it can set a new one
  // without this call clearing it.
  std::exchange(save_done_, nullptr)(whole);
}

}  // namespace grabbit
