// The visit list editor TVisit: the friends of the visit list (browser/member/visit_list.h), one
// line each, and the fields that add a friend or, once a line was clicked, update that friend
// (update mode), reorder the list and remove friends. It edits the list through the main
// window's visit list, which rebuilds the menus and writes the file after every change.
#pragma once

#include "ui/control.h"
#include "ui/form.h"

namespace mirabo {

class Program;
class VisitList;

class TVisit : public ui::Form {
 public:
  explicit TVisit(Program& program);

  // --- controls (the form's own names) ---
  ui::Memo* Memo1;
  ui::Label* Label1;
  ui::Edit* EditHN;  // the nickname
  ui::Label* Label2;
  ui::Edit* EditID;  // the member ID
  ui::GroupBox* GroupBox1;
  ui::CheckBox* cbMyHome;
  ui::CheckBox* cbDiary;
  ui::CheckBox* cbBBS;
  ui::Button* AddList;
  ui::ListBox* VisitList;
  ui::Button* Up;
  ui::Button* Down;
  ui::Button* DeleteList;
  ui::Label* Label3;
  ui::Button* Button1;  // "操作ガイド"

  // The start-up's step: the list from VisitList.txt into the list box and the menus.
  void LoadVisitList();
  // Whether the fields make an entry: a nickname, an ID and at least one menu ticked.
  bool CanAddEntry() const;
  // Whether the add button updates the entry that was clicked in the list.
  bool UpdateMode() const { return update_mode_; }

  // --- handlers ---
  void FormShow();
  void EditHNChange();
  void EditIDChange();
  void cbMyHomeClick() { AddList->SetEnabled(CanAddEntry()); }
  void cbDiaryClick() { AddList->SetEnabled(CanAddEntry()); }
  void cbBBSClick() { AddList->SetEnabled(CanAddEntry()); }
  void AddListClick();
  void VisitListClick();
  void DeleteListClick();
  void UpClick() { Move(-1); }
  void DownClick() { Move(+1); }
  void Button1Click();

 private:
  mirabo::VisitList& List();
  void RefillListBox();
  void LeaveUpdateMode();
  void Move(int direction);

  Program& prog_;
  bool update_mode_ = false;
};

}  // namespace mirabo
