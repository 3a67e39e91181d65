// Shift-JIS (code page 932) text. The system keeps its text as Shift-JIS bytes in std::string;
// it becomes UTF-8 only where it meets the widgets and the web engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Shift-JIS bytes to UTF-8. A byte sequence that is not valid Shift-JIS becomes "?".
std::string ToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS bytes. A character without a Shift-JIS form (or invalid UTF-8) becomes "?".
std::string ToSjis(std::string_view utf8);

// The text's characters: a Shift-JIS lead byte and the byte after it make one, any other byte
// is one. Every Shift-JIS character is one UTF-16 unit, so positions and counts in characters
// are those of the original's wide strings, and a search by characters never matches from the
// second byte of a character (which may be an ASCII letter).
std::vector<std::string_view> Chars(std::string_view s);
// The first character position at which `part` starts in `chars`, or npos.
std::size_t FindChars(const std::vector<std::string_view>& chars,
                      const std::vector<std::string_view>& part);
// Whether `s` holds `part` starting at a character of its own.
bool ContainsChars(std::string_view s, std::string_view part);

namespace literals {
// "ロック"_sj: a UTF-8 source literal as the Shift-JIS bytes the program works with.
std::string operator""_sj(const char* utf8, std::size_t length);
}  // namespace literals

}  // namespace text
