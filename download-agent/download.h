// Grabbit's fetch: the original client's steps (open the internet access with an agent name,
// open the address, read in steps into a file), each finishing on the loop when the network
// has answered. The file is replaced only when the whole answer has arrived: the bytes go to a
// temporary file beside it, and an answer that brings nothing, an error status or a body that
// breaks off leaves the old file as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/http.h"
#include "text/files.h"

namespace grabbit {

class Download {
 public:
  // http: the platform's; null when it has none.
  explicit Download(platform::Http* http) : http_(http) {}

  // The internet access with the agent name; false when there is none.
  bool Open(const std::string& agent);
  // done(true) once the server has answered the address (whatever the status), done(false)
  // when it did not.
  void OpenUrl(const std::string& url, std::function<void(bool)> done);
  // The bytes there were to read right after the address opened: the read step's size.
  std::size_t chunk_size() const { return chunk_size_; }
  // Reads the answer into the file in steps of the chunk size: done(true) when the whole answer
  // is in the file; done(false) when it is not (the file is then as it was).
  void SaveTo(const text::FileName& file, std::function<void(bool)> done);

 private:
  void SaveStep();
  void Saved(bool whole);

  platform::Http* http_;
  std::optional<platform::HttpReader> reader_;
  std::string agent_ = "ClassInternet";
  std::size_t chunk_size_ = 0;
  std::optional<text::AtomicFile> file_;
  std::size_t saved_ = 0;  // bytes written so far
  std::function<void(bool)> save_done_;
};

}  // namespace grabbit
