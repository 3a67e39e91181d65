// The HTTP side of the stand-in site (internal): decoding addresses and forms, cookies, and the
// escapes pages need. Pages are built as UTF-8 and turned into Shift_JIS as they are sent.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hobnest {

// Name and value pairs in order, decoded to UTF-8.
using Fields = std::vector<std::pair<std::string, std::string>>;

// %XX escapes decoded (and "+" as a blank when plus_is_space); the bytes as they were.
std::string PercentDecode(std::string_view s, bool plus_is_space);
// Browsers send the path of an address as UTF-8, and the query in the page's encoding; either
// may arrive here, so text that is not valid UTF-8 is read as Shift_JIS.
std::string AddressText(std::string_view bytes);
// A form post's body (Shift_JIS, as the site's forms send it).
Fields ParseForm(std::string_view body);
// An address's query string.
Fields ParseQuery(std::string_view query);
// The value of the first field of that name; empty when there is none.
std::string Lookup(const Fields& fields, std::string_view name);
// The value of a cookie in a Cookie header; empty when it is not there.
std::string CookieValue(std::string_view header, std::string_view name);

std::string Html(std::string_view s);
// The inside of a single-quoted script string.
std::string Js(std::string_view s);
// A value inside an address: ASCII that would change the address's meaning is escaped, other
// text stays as it is (it reaches the browser as Shift_JIS with the page, as on the real site).
std::string UrlPart(std::string_view s);
// The time of day, "HH:MM:SS", as the site stamps posts and chat lines.
std::string ClockText();

}  // namespace hobnest
