// The help menu's commands ("製品情報", "ガイドブック", "サポート掲示板", "最新版の取得") are the
// main window's handlers N2Click, N6Click, N3Click and N4Click (help_menu.cpp); this is what
// they need beyond the window.
#pragma once

#include <string>

#include "text/hosts.h"

namespace mirabo {

// The support board: the homepage application host's album page of the board owner's homepage
// (the SUPPORT member ID).
std::string SupportBoardAddress(const text::Hosts& hosts);

}  // namespace mirabo
