// The site's hosts: built-in defaults, overridden by an optional Hosts.txt in the working folder.
#pragma once

#include <string>
#include <string_view>

namespace text {

// A host role's value is a host name or address with an optional ":port", and may start with
// its scheme ("https://host:port"); a bare host means "http://".
struct Hosts {
  std::string site;      // SITE: the site host (login)
  std::string homepage;  // HOMEPAGE: the homepage host ("/@" + ID)
  std::string app;       // APP: the homepage application host (guestbook, diary, support board)
  std::string board;     // BOARD: the homepage board host
  std::string update;    // UPDATE: the update host
  std::string support;   // SUPPORT: member ID of the support board

  // The address of path on a host role: the host's own scheme, or "http://" for a bare host.
  static std::string Url(const std::string& host, const std::string& path);
  // A member's homepage: on the homepage host, "/@" and the member ID.
  std::string MemberHomepage(const std::string& id) const { return Url(homepage, "/@" + id); }
};

Hosts DefaultHosts();

// One KEY = VALUE a line, spaces optional, lines starting with '#' ignored, unknown keys ignored.
// A missing or unreadable file gives the defaults; a malformed line leaves its key's default.
// Keys match in any letter case, and so does a value's scheme (kept in lower case). Only the first
// 64 KiB of the file are read.
Hosts LoadHosts(const std::string& path = "Hosts.txt");

// The same from the file's bytes (of which only the first 64 KiB are read).
Hosts ParseHosts(std::string_view bytes);

}  // namespace text
