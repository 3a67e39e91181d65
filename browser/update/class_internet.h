// ClassInternet: one fetch of a whole answer into a text, made for one fetch and closed after it.
// The version check and the walkthrough use it. It keeps the original client's steps
// (open the internet access with an agent name, open the address, read all, close), each of
// which finishes on the loop when the network has answered, never blocking the GUI thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace mirabo {

// The text read all collects, in steps of the chunk size: room for five chunks at first, and one
// chunk more whenever the room would no longer hold another chunk beside what was read (so one
// byte is always left for the end mark).
class GrowingText {
 public:
  explicit GrowingText(std::size_t chunk = 0);
  void Append(std::string_view bytes);
  std::size_t capacity() const { return capacity_; }
  const std::string& text() const { return text_; }

 private:
  std::size_t chunk_;
  std::size_t capacity_;
  std::string text_;
};

class ClassInternet {
 public:
  // http: the platform's; null when it has none (the internet access cannot be opened).
  explicit ClassInternet(platform::Http* http);
  ClassInternet(const ClassInternet&) = delete;
  ClassInternet& operator=(const ClassInternet&) = delete;

  // The agent name sent with the fetch; "ClassInternet" until Open names another.
  const std::string& agent() const { return agent_; }

  // Opens the internet access with the agent name; false when there is none.
  bool Open(const std::string& agent);
  // Opens the address, fresh from the server: done(true) once an answer has come, whatever its
  // status (its body is then what read all gives); done(false) when none came (no connection,
  // an unknown host, the time ran out).
  void OpenUrl(const std::string& url, std::function<void(bool)> done);
  // The bytes there were to read right after the address opened: the step size of read all.
  std::size_t chunk_size() const { return chunk_size_; }
  // The whole answer: done(text), or done(nullopt) when a read failed (the body broke off or
  // the time ran out).
  void ReadAll(std::function<void(std::optional<std::string>)> done);
  // Ends the fetch and forgets the result; nothing is called any more.
  void Close();

 private:
  void ReadStep();

  platform::Http* http_;
  std::optional<platform::HttpReader> reader_;
  std::string agent_ = "ClassInternet";
  std::size_t chunk_size_ = 0;
  GrowingText result_;
  std::function<void(std::optional<std::string>)> read_done_;
};

}  // namespace mirabo
