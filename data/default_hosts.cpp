// Writes the site's built-in hosts as a Hosts.txt (one KEY = host a line, CR LF as the Windows
// program writes its files) into the file named on the command line. The build makes the file
// that an installation gives every new program folder, so a member's folder names the real
// site's hosts from the first start. Every key is first checked to be one the program reads:
// a key it no longer takes fails the build.
#include <cstdio>
#include <string>

#include "text/files.h"
#include "text/hosts.h"

namespace {

struct Role {
  const char* key;
  std::string text::Hosts::*value;
};

constexpr Role kRoles[] = {
    {"SITE", &text::Hosts::site},     {"HOMEPAGE", &text::Hosts::homepage},
    {"APP", &text::Hosts::app},       {"BOARD", &text::Hosts::board},
    {"UPDATE", &text::Hosts::update}, {"SUPPORT", &text::Hosts::support},
};

std::string HostsText(const text::Hosts& hosts) {
  std::string bytes;
  for (const Role& role : kRoles)
    bytes += std::string(role.key) + " = " + hosts.*role.value + "\r\n";
  return bytes;
}

// Whether a file of other values than the defaults, one for each key, reads back as written.
bool KeysAreRead(const std::string& probe) {
  text::Hosts other;
  int n = 0;
  for (const Role& role : kRoles) other.*role.value = "probe" + std::to_string(n++);
  if (!text::WriteAtomic(probe, HostsText(other))) return false;
  const text::Hosts read = text::LoadHosts(probe);
  text::Remove(probe);
  bool all = true;
  for (const Role& role : kRoles) {
    if (read.*role.value != other.*role.value) {
      std::fprintf(stderr, "default_hosts: the key %s is not read from Hosts.txt\n", role.key);
      all = false;
    }
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  if (!KeysAreRead(path + ".probe")) return 1;
  if (!text::WriteAtomic(path, HostsText(text::DefaultHosts()))) {
    std::fprintf(stderr, "default_hosts: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
