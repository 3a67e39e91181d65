// The visit list: the member's own list of friends, each with a nickname, a member ID and the
// menus it is listed in (My Home, Diary, Board), kept in VisitList.txt. The list fills the three
// submenus of the main menu's "訪問リスト" and their twins in the pop-up menu with one item per
// listed friend; choosing an item opens that friend's page in a new tab.
//
// It owns the list, its file and the rebuild of the six menus: every change of the list ends
// with the rebuild, which writes the file. The main window composes it, gives it the six menus,
// the status bar (a file that cannot be written is told there), the tab set, the site's hosts
// and the dialogs, and forwards its handlers (OpenVisitMyHome, OpenVisitDiary, OpenVisitBoard)
// to it. The editor dialog (TVisit) shows the list and edits it through it. GUI thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "text/hosts.h"
#include "ui/control.h"
#include "ui/menu.h"

namespace mirabo {

class TabSet;

// The three menus a friend can be listed in, in the order of their flags.
enum class VisitMenu { MyHome = 0, Diary = 1, Board = 2 };
inline constexpr int kVisitMenus = 3;

// One friend.
struct VisitEntry {
  static constexpr int kFlags = 10;
  std::string nickname;
  std::string id;  // the member ID: the key of the entry
  // Flags 1 to 3 say in which menus the friend is listed (VisitMenu); flags 4 to 10 mean
  // nothing, and are written back as they were read.
  std::array<bool, kFlags> flags{};

  bool Listed(VisitMenu m) const { return flags[static_cast<int>(m)]; }
  // What the list box and the menus show: the nickname, then the ID in brackets.
  std::string DisplayText() const { return nickname + "(" + id + ")"; }
  bool operator==(const VisitEntry&) const = default;
};

// VisitList.txt's bytes as entries: three lines an entry (nickname, ID, flags), CR LF or LF. A
// flag is set when its number is not 0; one that is not a number, or missing, is 0. A file that
// ends inside an entry loses that entry.
std::vector<VisitEntry> ParseVisitFile(std::string_view bytes);
// The entries as VisitList.txt's bytes: each flag as "1," or "0,", every line ended by CR LF.
std::string FormatVisitFile(const std::vector<VisitEntry>& entries);

class VisitList {
 public:
  static constexpr char kFile[] = "VisitList.txt";

  // The six menus the list fills, in VisitMenu order: NMyHome, NDiary, NBBS of the main menu
  // and their pop-up twins NMyHome2, NDiary2, NBBS2.
  struct Menus {
    std::array<ui::MenuItem*, kVisitMenus> main;
    std::array<ui::MenuItem*, kVisitMenus> popup;
  };
  // What adding a friend came to.
  enum class Added { Yes, NicknameTaken, IdTaken };

  VisitList(const Menus& menus, ui::StatusBar& status_bar, TabSet& tabs, const text::Hosts& hosts,
            platform::Dialogs& dialogs);

  // The list from VisitList.txt, then the menus (which write the file back). false, with the
  // list and the menus as they were, when the file cannot be read.
  bool Load();
  // SaveVisitList: writes the whole list over VisitList.txt. When it cannot, the list stays as
  // it is and the status bar says so.
  bool Save();
  // RebuildVisitMenus: the six menus anew from the list, then Save.
  void RebuildMenus();

  const std::vector<VisitEntry>& Entries() const { return entries_; }
  // The first entry showing this text, or -1.
  int FindDisplayed(const std::string& display_text) const;

  // The edits; each ends with RebuildMenus. Comparisons are exact, byte for byte.
  // Appends a friend unless an entry has the nickname or the ID already (the first entry with
  // either decides, the nickname compared first).
  Added Add(const VisitEntry& entry);
  // The first entry with the ID gets the nickname and the three menu flags (the other flags
  // stay); no duplicate check. false when no entry has the ID.
  bool Update(const std::string& id, const std::string& nickname,
              const std::array<bool, kVisitMenus>& menus);
  // Removes the entry at `index`.
  void Remove(int index);
  // Swaps the entry at `index` with its neighbour before (-1) or after (+1); false, with nothing
  // changed, when there is none.
  bool Swap(int index, int direction);

  // OpenVisitMyHome, OpenVisitDiary, OpenVisitBoard: the page of the friend at `position`
  // (counted from 1, as the menu item's tag holds it) in a new tab, while one of the first
  // config::kVisitSlots slots of the tab set is empty.
  void Open(VisitMenu menu, int position);
  // The address of that page of a friend.
  std::string Address(VisitMenu menu, const std::string& id) const;

 private:
  Menus menus_;
  ui::StatusBar& status_bar_;
  TabSet& tabs_;
  const text::Hosts& hosts_;
  platform::Dialogs& dialogs_;
  std::vector<VisitEntry> entries_;
};

}  // namespace mirabo
