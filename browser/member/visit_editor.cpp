// The visit list editor TVisit.
#include "browser/MainForm.h"
#include "browser/VisitForm.h"
#include "browser/help/guide.h"
#include "browser/member/visit_list.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

using ui::Place;

const char kAddCaption[] = "リストへ追加する";

}  // namespace

TVisit::TVisit(Program& p) : ui::Form(p.app, "Visit"), prog_(p) {
  SetCaption("訪問リスト編集"_sj);
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetStayOnTop(true);
  SetPosition(ui::FormPosition::DesktopCenter);
  SetClientSize(388, 291);
  SetFont({"ＭＳ Ｐゴシック"_sj, -12, false, {0, 0, 0}});

  Memo1 = Place<ui::Memo>(
      this, "Memo1",
      "訪問リストに お友達ユーザーのＩＤを登録しておくと、そのユーザーのマイ"_sj + "\r\n" +
          "ホーム・掲示板・日記をメニュー｢訪問リスト｣から直接開く事ができます。"_sj,
      {8, 8, 372, 30});
  Memo1->SetReadOnly(true);
  Memo1->SetBorder(false);
  Memo1->SetColor(color());

  auto edit = [this](const char* name, const std::string& hint, int max, ui::Rect r) {
    ui::Edit* e = Place<ui::Edit>(this, name, "", r);
    e->SetHint(hint);
    e->SetShowHint(true);
    e->SetMaxLength(max);
    return e;
  };
  Label1 = Place<ui::Label>(this, "Label1", "ニックネーム"_sj, {8, 49, 72, 13});
  EditHN = edit("EditHN", "お友達のニックネームを入力します"_sj, 16, {84, 46, 144, 20});
  EditHN->OnChange = [this] { EditHNChange(); };
  Label2 = Place<ui::Label>(this, "Label2", "ホブネストID"_sj, {8, 75, 72, 13});
  EditID = edit("EditID", "お友達のホブネストＩＤを入力します"_sj, 32, {84, 72, 144, 20});
  EditID->OnChange = [this] { EditIDChange(); };

  GroupBox1 = Place<ui::GroupBox>(this, "GroupBox1", "登録するカテゴリ"_sj, {236, 40, 144, 78});
  cbMyHome = Place<ui::CheckBox>(GroupBox1, "cbMyHome", "マイホーム"_sj, {12, 18, 120, 17});
  cbMyHome->OnClick = [this] { cbMyHomeClick(); };
  cbDiary = Place<ui::CheckBox>(GroupBox1, "cbDiary", "日記"_sj, {12, 36, 120, 17});
  cbDiary->OnClick = [this] { cbDiaryClick(); };
  cbBBS = Place<ui::CheckBox>(GroupBox1, "cbBBS", "掲示板"_sj, {12, 54, 120, 17});
  cbBBS->OnClick = [this] { cbBBSClick(); };

  AddList = Place<ui::Button>(this, "AddList", text::ToSjis(kAddCaption), {84, 98, 144, 25});
  AddList->SetEnabled(false);
  AddList->OnClick = [this] { AddListClick(); };

  VisitList = Place<ui::ListBox>(this, "VisitList", "", {8, 132, 250, 120});
  VisitList->OnClick = [this] { VisitListClick(); };
  Up = Place<ui::Button>(this, "Up", "↑"_sj, {266, 132, 54, 25});
  Down = Place<ui::Button>(this, "Down", "↓"_sj, {326, 132, 54, 25});
  for (ui::Button* b : {Up, Down}) {
    b->SetHint("リスト内の順序を入れ替えます"_sj);
    b->SetShowHint(true);
  }
  Up->OnClick = [this] { UpClick(); };
  Down->OnClick = [this] { DownClick(); };
  DeleteList = Place<ui::Button>(this, "DeleteList", "リストから除名する"_sj, {266, 163, 114, 25});
  DeleteList->SetHint("選択されたユーザーをリストから消去します"_sj);
  DeleteList->SetShowHint(true);
  DeleteList->SetEnabled(false);
  DeleteList->OnClick = [this] { DeleteListClick(); };

  Label3 = Place<ui::Label>(
      this, "Label3", "※訪問リストはホブネストのフレンドリスト・ファンリストとは無関係です。"_sj,
      {8, 266, 372, 13});
  Button1 = Place<ui::Button>(this, "Button1", "操作ガイド"_sj, {266, 227, 114, 25});
  Button1->OnClick = [this] { Button1Click(); };

  OnShow = [this] { FormShow(); };
}

mirabo::VisitList& TVisit::List() { return prog_.Main->visit_list(); }

void TVisit::LoadVisitList() {
  if (List().Load()) RefillListBox();
}

void TVisit::RefillListBox() {
  VisitList->Clear();
  for (const VisitEntry& e : List().Entries()) VisitList->AddItem(e.DisplayText());
}

bool TVisit::CanAddEntry() const {
  return !EditHN->text().empty() && !EditID->text().empty() &&
         (cbMyHome->checked() || cbDiary->checked() || cbBBS->checked());
}

void TVisit::LeaveUpdateMode() {
  update_mode_ = false;
  AddList->SetCaption(text::ToSjis(kAddCaption));
  DeleteList->SetEnabled(false);
}

void TVisit::FormShow() {
  // Emptying a filled ID leaves update mode, through its change handler.
  EditID->SetText("");
  EditHN->SetText("");
  cbDiary->SetChecked(false);
  cbMyHome->SetChecked(false);
  cbBBS->SetChecked(false);
}

void TVisit::EditHNChange() { AddList->SetEnabled(CanAddEntry()); }

void TVisit::EditIDChange() {
  AddList->SetEnabled(CanAddEntry());
  LeaveUpdateMode();
}

void TVisit::VisitListClick() {
  if (VisitList->item_index() < 0) return;
  const int index = List().FindDisplayed(VisitList->SelectedText());
  if (index < 0) return;
  const VisitEntry& e = List().Entries()[index];
  // The whole texts, even beyond what typing may put in the fields.
  EditHN->SetCaption(e.nickname);
  EditID->SetCaption(e.id);
  cbMyHome->SetChecked(e.Listed(VisitMenu::MyHome));
  cbDiary->SetChecked(e.Listed(VisitMenu::Diary));
  cbBBS->SetChecked(e.Listed(VisitMenu::Board));
  // Update mode, over whatever the boxes' handlers set: the button waits for a change.
  update_mode_ = true;
  AddList->SetCaption("更新する"_sj);
  DeleteList->SetEnabled(true);
  AddList->SetEnabled(false);
}

void TVisit::AddListClick() {
  const std::array<bool, kVisitMenus> menus = {cbMyHome->checked(), cbDiary->checked(),
                                               cbBBS->checked()};
  if (update_mode_) {
    // No duplicate check; update mode stays on.
    List().Update(EditID->text(), EditHN->text(), menus);
    RefillListBox();
    return;
  }
  VisitEntry entry{EditHN->text(), EditID->text(), {}};
  for (int m = 0; m < kVisitMenus; ++m) entry.flags[m] = menus[m];
  switch (List().Add(entry)) {
    case mirabo::VisitList::Added::NicknameTaken:
      prog_.platform.dialogs.MessageBox("そのハンドルネームは既にリストに登録されています。"_sj,
                                        "注意"_sj);
      return;
    case mirabo::VisitList::Added::IdTaken:
      prog_.platform.dialogs.MessageBox("そのIDは既にリストに登録されています。"_sj, "注意"_sj);
      return;
    case mirabo::VisitList::Added::Yes:
      break;
  }
  // The fields keep what they hold.
  RefillListBox();
}

void TVisit::DeleteListClick() {
  if (VisitList->item_index() < 0) return;
  const std::string line = VisitList->SelectedText();
  LeaveUpdateMode();
  List().Remove(List().FindDisplayed(line));
  RefillListBox();
}

void TVisit::Move(int direction) {
  const int row = VisitList->item_index();
  if (row < 0) return;
  LeaveUpdateMode();
  if (!List().Swap(List().FindDisplayed(VisitList->SelectedText()), direction)) return;
  RefillListBox();
  // The row stays selected: it now shows the neighbour, so a second press swaps them back.
  VisitList->SetItemIndex(row);
}

void TVisit::Button1Click() { OpenGuide(prog_, kGuideVisitList); }

// "リスト編集" in both menus shows the editor, without a modal loop.
void TMain::N12Click() { prog_.Visit->Show(); }

}  // namespace mirabo
