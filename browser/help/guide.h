// The guide book: the application's help file, opened at a topic by its context number (1 its
// start, 63 the visit list, 64 the online status). The help menu's "ガイドブック" and the
// "操作ガイド" buttons of the visit list and the online status dialogs open it.
#pragma once

namespace mirabo {

class Program;

// The topics opened by number.
inline constexpr int kGuideStart = 1;          // the help menu's "ガイドブック"
inline constexpr int kGuideVisitList = 63;     // the visit list dialog's "操作ガイド"
inline constexpr int kGuideOnlineStatus = 64;  // the online status dialog's "操作ガイド"

// Asks the help viewer for the topic with the hourglass cursor up, then sets the arrow as the
// application's cursor (it stays the arrow everywhere, also over controls with a cursor of their
// own). Whether the guide book is there is not checked: the viewer says so in its window, and
// Mirabo goes on.
void OpenGuide(Program& program, int context);

}  // namespace mirabo
