// The Hosts.txt that points every host role of the site at one origin (hobnest-sim on its
// loopback port), as the end-to-end tests and the benchmarks write it into their folders.
#pragma once

#include <string>

namespace testing_support {

// origin: an address's scheme and host, e.g. "http://127.0.0.1:8931", or the host alone.
inline std::string HostsFileFor(const std::string& origin) {
  std::string text;
  for (const char* role : {"SITE", "HOMEPAGE", "APP", "BOARD", "UPDATE"})
    text += std::string(role) + " = " + origin + "\r\n";
  return text;
}

}  // namespace testing_support
