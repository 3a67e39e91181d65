// HTTP on libcurl, driven by the GLib main loop: curl's multi interface watches its sockets
// through GLib sources and keeps its timer as a GLib timeout, so a fetch never blocks the GUI
// thread. Certificates are verified against the system's trust store, as the web views do.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "platform/http.h"

namespace platform::gtk {

class CurlHttp : public platform::Http {
 public:
  // escaped: takes an exception that a receiver threw, since none may cross GLib's C loop (the
  // scheduler's Escaped, which ends the program's loop with it).
  explicit CurlHttp(std::function<void(std::exception_ptr)> escaped);
  ~CurlHttp() override;  // ends every transfer still on its way
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  std::unique_ptr<platform::HttpTransfer> Get(const platform::HttpRequest& request,
                                              platform::HttpReceiver& receiver) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gtk
