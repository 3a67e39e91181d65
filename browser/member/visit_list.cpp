#include "browser/member/visit_list.h"

#include <utility>

#include "browser/shell/tab_set.h"
#include "config.h"
#include "text/files.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

// The lines of a file: ended by LF, a CR before it dropped where there is one; a last line
// without its line end is a line too.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

// Whether a flag's text is a number other than 0: spaces, a sign, then digits, of which one is
// not 0. Anything else is 0.
bool FlagSet(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (s[i] != '0') return true;
  return false;
}

std::array<bool, VisitEntry::kFlags> ParseFlags(std::string_view line) {
  std::array<bool, VisitEntry::kFlags> flags{};
  for (int i = 0; i < VisitEntry::kFlags; ++i) {
    std::size_t comma = line.find(',');
    flags[i] = FlagSet(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return flags;
}

// A menu caption that shows the text as it is: the menus read "&" as the mark of an
// accelerator key, and "&&" as the character.
std::string PlainMenuCaption(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';  // never the second byte of a Shift-JIS character
  }
  return out;
}

}  // namespace

std::vector<VisitEntry> ParseVisitFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = Lines(bytes);
  std::vector<VisitEntry> entries;
  for (std::size_t i = 0; i + 3 <= lines.size(); i += 3)
    entries.push_back({std::string(lines[i]), std::string(lines[i + 1]), ParseFlags(lines[i + 2])});
  return entries;
}

std::string FormatVisitFile(const std::vector<VisitEntry>& entries) {
  std::string out;
  for (const VisitEntry& e : entries) {
    out += e.nickname + "\r\n" + e.id + "\r\n";
    for (bool f : e.flags) out += f ? "1," : "0,";
    out += "\r\n";
  }
  return out;
}

VisitList::VisitList(const Menus& menus, ui::StatusBar& status_bar, TabSet& tabs,
                     const text::Hosts& hosts, platform::Dialogs& dialogs)
    : menus_(menus), status_bar_(status_bar), tabs_(tabs), hosts_(hosts), dialogs_(dialogs) {}

bool VisitList::Load() {
  std::optional<std::string> bytes = text::ReadAll(kFile);
  if (!bytes) return false;
  entries_ = ParseVisitFile(*bytes);
  RebuildMenus();
  return true;
}

bool VisitList::Save() {
  if (text::WriteAtomic(kFile, FormatVisitFile(entries_))) return true;
  status_bar_.SetPanelText(0, "訪問リストを保存できませんでした（VisitList.txt）。"_sj);
  return false;
}

void VisitList::RebuildMenus() {
  for (int m = 0; m < kVisitMenus; ++m)
    for (ui::MenuItem* menu : {menus_.main[m], menus_.popup[m]})
      while (!menu->items().empty()) menu->Remove(menu->items().back().get());
  for (int m = 0; m < kVisitMenus; ++m) {
    const auto which = static_cast<VisitMenu>(m);
    int position = 0;
    for (const VisitEntry& e : entries_) {
      ++position;
      if (!e.Listed(which)) continue;
      const std::string caption = PlainMenuCaption(e.DisplayText());
      ui::MenuItem* item = menus_.main[m]->Add({}, caption);
      item->SetTag(position);
      item->SetOnClick([this, which](ui::MenuItem& chosen) { Open(which, chosen.tag()); });
      ui::MenuItem* twin = menus_.popup[m]->Add({}, caption);
      twin->SetTag(position);
      item->Twin(*twin);
    }
    // The pop-up menu follows: each pair shares its enabled state.
    menus_.main[m]->SetEnabled(!menus_.main[m]->items().empty());
  }
  Save();
}

int VisitList::FindDisplayed(const std::string& display_text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].DisplayText() == display_text) return static_cast<int>(i);
  return -1;
}

VisitList::Added VisitList::Add(const VisitEntry& entry) {
  for (const VisitEntry& e : entries_) {
    if (e.nickname == entry.nickname) return Added::NicknameTaken;
    if (e.id == entry.id) return Added::IdTaken;
  }
  entries_.push_back(entry);
  RebuildMenus();
  return Added::Yes;
}

bool VisitList::Update(const std::string& id, const std::string& nickname,
                       const std::array<bool, kVisitMenus>& menus) {
  for (VisitEntry& e : entries_) {
    if (e.id != id) continue;
    e.nickname = nickname;
    for (int m = 0; m < kVisitMenus; ++m) e.flags[m] = menus[m];
    RebuildMenus();
    return true;
  }
  return false;
}

void VisitList::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  entries_.erase(entries_.begin() + index);
  RebuildMenus();
}

bool VisitList::Swap(int index, int direction) {
  const int other = index + direction;
  const int n = static_cast<int>(entries_.size());
  if (index < 0 || index >= n || other < 0 || other >= n) return false;
  std::swap(entries_[index], entries_[other]);
  RebuildMenus();
  return true;
}

std::string VisitList::Address(VisitMenu menu, const std::string& id) const {
  // The ID goes in as it is, without any encoding.
  switch (menu) {
    case VisitMenu::MyHome:
      return hosts_.MemberHomepage(id);
    case VisitMenu::Diary:
      return text::Hosts::Url(hosts_.app, "/diary/diary_list.jsp?homepage=" + id);
    case VisitMenu::Board:
      return text::Hosts::Url(hosts_.board, "/bbs/bbs_list.jsp?homepage=" + id);
  }
  return {};
}

void VisitList::Open(VisitMenu menu, int position) {
  if (position < 1 || position > static_cast<int>(entries_.size())) return;
  const std::string address = Address(menu, entries_[position - 1].id);
  int slot = -1;
  for (int i = 0; i < config::kVisitSlots && slot < 0; ++i)
    if (!tabs_.slots()[i]) slot = i;
  if (slot < 0) {
    dialogs_.MessageBox("これ以上は開けません。"_sj, "確認"_sj);
    return;
  }
  // Not brought to the front by the opening: the navigation rules decide, by the tab lock.
  tabs_.OpenTabAt(slot, address);
}

}  // namespace mirabo
