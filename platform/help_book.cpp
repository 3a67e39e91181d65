/*
 * Turns a help file name into its page folder and topic page names by string work alone.
 */
#include "platform/help_book.h"

#include <string>

namespace platform {

text::FileName HelpFolder(const text::FileName& help_file) {
  constexpr std::string_view kEnding = ".hlp";
  // A name that is only ".hlp" stays whole and never becomes empty.
  if (help_file.size() > kEnding.size() && text::EndsWithIgnoringCase(help_file, kEnding))
    return help_file.substr(0, help_file.size() - kEnding.size());
  return help_file;
}

text::FileName HelpTopicPage(const text::FileName& help_file, int context) {
  return HelpFolder(help_file) + "/" + std::to_string(context) + ".html";
}

}  // namespace platform
