// Where a help file's pages are. A help file on this platform is a folder of HTML pages of our
// own, one page per topic: the help file "Name.hlp" is the folder "Name" where the file would be
// (beside the program, for a name without a folder), and the topic with context number n is the
// page "n.html" in it. Pages link to each other by those names, and their pictures and style
// sheets lie in the same folder.
#pragma once

#include "text/files.h"

namespace platform {

// The folder of a help file's pages: the file name without its ".hlp" (in any case), or the
// name itself when it has no such ending.
text::FileName HelpFolder(const text::FileName& help_file);

// The page of the topic with a context number.
text::FileName HelpTopicPage(const text::FileName& help_file, int context);

}  // namespace platform
