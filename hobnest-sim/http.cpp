/*
 * Turns raw request bytes into UTF-8 text, and page text into escaped markup or address parts.
 * Queries and form bodies are split into ordered name and value pairs and percent-decoded with "+"
 * as a blank, then converted. Query bytes stay as they are when they are valid UTF-8 and are read
 * as Shift_JIS otherwise, while form bytes are always read as Shift_JIS. Lookup and CookieValue
 * return the first exact match by name.
 */
#include "hobnest-sim/http.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "text/html.h"
#include "text/sjis.h"

namespace hobnest {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lead bytes C0, C1 and F5 upward are refused, and continuation bytes need only the 10xxxxxx
// pattern. E3 81 82 passes, while a lone 82, as in a Shift_JIS second byte, fails. The length
// check below makes a sequence cut off at the end fail instead of reading past it.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n;  // continuation bytes
    if (c < 0x80) {
      n = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
    } else {
      return false;
    }
    if (n > s.size() - i - 1) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

// "a=1&b=2" into pairs, in order; decode turns the percent-decoded bytes into UTF-8.
template <typename Decode>
Fields ParsePairs(std::string_view s, Decode decode) {
  Fields out;
  while (!s.empty()) {
    size_t amp = s.find('&');
    std::string_view pair = s.substr(0, amp);
    s = amp == std::string_view::npos ? std::string_view() : s.substr(amp + 1);
    // Empty pieces from "&&" or a trailing "&" are skipped; a piece without "=" gives an empty
    // value.
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view name = pair.substr(0, eq);
    std::string_view value =
        eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    out.emplace_back(decode(PercentDecode(name, true)), decode(PercentDecode(value, true)));
  }
  return out;
}

}  // namespace

std::string PercentDecode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" needs two bytes after it to decode. Otherwise, or when either byte is not hex, it is
    // kept as a literal byte: "%4" stays "%4", and "%41" becomes "A".
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plus_is_space && s[i] == '+') ? ' ' : s[i];
  }
  return out;
}

std::string AddressText(std::string_view bytes) {
  return IsUtf8(bytes) ? std::string(bytes) : text::ToUtf8(bytes);
}

std::string Html(std::string_view s) { return text::EscapeHtml(s); }

// The inside of a single-quoted script string.
std::string Js(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::string UrlPart(std::string_view s) {
  // Bytes from 0x80 up are kept raw, so Shift_JIS text passes unescaped. Other ASCII outside
  // letters, digits and this set is escaped: a space becomes %20 and "&" becomes %26.
  static constexpr std::string_view kKeep = "-._~!$*,;:@()";
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) || kKeep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", u);
      out += buf;
    }
  }
  return out;
}

Fields ParseForm(std::string_view body) {
  return ParsePairs(body, [](const std::string& b) { return text::ToUtf8(b); });
}

Fields ParseQuery(std::string_view query) {
  return ParsePairs(query, [](const std::string& b) { return AddressText(b); });
}

std::string Lookup(const Fields& fields, std::string_view name) {
  for (const auto& [n, v] : fields) {
    if (n == name) return v;
  }
  return {};
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view item = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    // The name must be followed directly by "=", so a lookup of "sid" does not match "sidx=1";
    // only leading blanks of each item are trimmed.
    if (item.size() > name.size() && item.substr(0, name.size()) == name &&
        item[name.size()] == '=') {
      return std::string(item.substr(name.size() + 1));
    }
  }
  return {};
}

std::string ClockText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}
}  // namespace hobnest
