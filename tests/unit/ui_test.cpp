// The control model: alignment layout, menu twins, timers, edits, showing forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "text/sjis.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/layout.h"
#include "ui/timer.h"

namespace {

using ui::Align;
using ui::Rect;

TEST(AlignLayout, StacksByAlignmentAndOrder) {
  const Rect client{0, 0, 100, 80};
  std::vector<ui::LayoutItem> items = {
      {Align::Top, {0, 10, 5, 20}},  // the second top item by its Top
      {Align::Top, {0, 0, 5, 10}},   // the first
      {Align::Bottom, {0, 0, 5, 15}},
      {Align::Left, {50, 0, 30, 5}},  // right of the other left item
      {Align::Left, {0, 0, 10, 5}},
      {Align::Right, {0, 0, 7, 5}},
      {Align::Client, {0, 0, 1, 1}},
      {Align::Left, {0, 0, 99, 5}, false},  // hidden: keeps its bounds
      {Align::None, {3, 4, 5, 6}},
  };
  std::vector<Rect> r = ui::AlignLayout(client, items);
  EXPECT_EQ(r[1], (Rect{0, 0, 100, 10}));
  EXPECT_EQ(r[0], (Rect{0, 10, 100, 20}));
  EXPECT_EQ(r[2], (Rect{0, 65, 100, 15}));
  EXPECT_EQ(r[4], (Rect{0, 30, 10, 35}));
  EXPECT_EQ(r[3], (Rect{10, 30, 30, 35}));
  EXPECT_EQ(r[5], (Rect{93, 30, 7, 35}));
  EXPECT_EQ(r[6], (Rect{40, 30, 53, 35}));
  EXPECT_EQ(r[7], (Rect{0, 0, 99, 5}));
  EXPECT_EQ(r[8], (Rect{3, 4, 5, 6}));
}

// An item larger than the room left keeps its size (the parent cuts it off where it ends), so it
// is whole again when the parent grows; what is stretched gets at least nothing.
TEST(AlignLayout, ItemsLargerThanTheRoomKeepTheirSize) {
  std::vector<Rect> r = ui::AlignLayout(
      {0, 0, 50, 20},
      {{Align::Top, {0, 0, 5, 30}}, {Align::Client, {}}, {Align::Left, {0, 0, 8, 1}}});
  EXPECT_EQ(r[0], (Rect{0, 0, 50, 30}));
  EXPECT_EQ(r[1], (Rect{8, 30, 42, 0}));
  EXPECT_EQ(r[2], (Rect{0, 30, 8, 0}));
}

// A top row shown again in a parent that grows back (the tool bar hidden and shown) has its
// full height and its groups their full height, whatever the order of the two changes.
TEST(Controls, ARowShownInAParentThatGrowsBackIsWhole) {
  fake::Scheduler s;
  ui::Application app(s);
  ui::Form form(app, "F");
  form.SetClientSize(300, 200);
  auto* bar = form.Add<ui::Panel>("Bar");
  bar->SetBounds({0, 0, 300, 41});
  bar->SetAlign(Align::Top);
  auto* row = bar->Add<ui::Panel>("Row");
  row->SetBounds({0, 0, 300, 41});
  row->SetAlign(Align::Top);
  auto* group = row->Add<ui::GroupBox>("Group");
  group->SetBounds({0, 0, 100, 41});
  group->SetAlign(Align::Left);
  for (bool row_first : {true, false}) {
    SCOPED_TRACE(row_first);
    row->SetVisible(false);
    bar->SetHeight(12);
    if (row_first) row->SetVisible(true);
    bar->SetHeight(41);
    row->SetVisible(true);
    EXPECT_EQ(row->bounds(), (Rect{0, 0, 300, 41}));
    EXPECT_EQ(group->bounds(), (Rect{0, 0, 100, 41}));
  }
}

TEST(Controls, LeftPanelMovedFarRightAndShownAgainLandsAtTheEnd) {
  fake::Scheduler s;
  ui::Application app(s);
  ui::Form form(app, "F");
  form.SetClientSize(300, 50);
  auto* a = form.Add<ui::Panel>("A");
  auto* b = form.Add<ui::Panel>("B");
  for (auto* p : {a, b}) {
    p->SetWidth(40);
    p->SetAlign(Align::Left);
  }
  EXPECT_EQ(b->left(), 40);
  a->SetVisible(false);
  EXPECT_EQ(b->left(), 0);
  a->SetLeft(2000);
  a->SetVisible(true);
  EXPECT_EQ(b->left(), 0);
  EXPECT_EQ(a->left(), 40);
}

TEST(Controls, EditLengthLimitNeverSplitsACharacter) {
  fake::Scheduler s;
  ui::Application app(s);
  ui::Form form(app, "F");
  auto* e = form.Add<ui::Edit>("E");
  int changes = 0;
  e->OnChange = [&] { ++changes; };
  e->SetMaxLength(5);
  e->SetText(text::ToSjis("ああああ"));  // eight bytes
  EXPECT_EQ(e->text(), text::ToSjis("ああ"));
  e->SetText(text::ToSjis("aあああ"));
  EXPECT_EQ(e->text(), text::ToSjis("aああ"));
  e->SetText(text::ToSjis("aああ"));
  EXPECT_EQ(changes, 2) << "the same text again is no change";
}

TEST(Menus, TwinsShareHandlerCheckAndEnabled) {
  ui::Menu main("Main"), popup("Popup");
  ui::MenuItem* item = main.Add("opX", "X");
  ui::MenuItem* twin = popup.Add("opX2", "X");
  int clicks = 0;
  item->SetOnClick([&](ui::MenuItem&) { ++clicks; });
  item->Twin(*twin);
  twin->Click();
  EXPECT_EQ(clicks, 1);
  twin->SetChecked(true);
  EXPECT_TRUE(item->checked());
  item->SetEnabled(false);
  EXPECT_FALSE(twin->enabled());
  twin->Click();
  EXPECT_EQ(clicks, 1) << "a disabled item does nothing";
  EXPECT_EQ(item->twin(), twin);
}

TEST(Timers, SwitchingOffAndOnStartsThePeriodAnew) {
  fake::Scheduler s;
  ui::Timer t(s, "T", 100, true);
  int ticks = 0;
  t.OnTimer = [&] { ++ticks; };
  s.Advance(90);
  t.SetEnabled(false);
  t.SetEnabled(true);
  s.Advance(90);
  EXPECT_EQ(ticks, 0);
  s.Advance(10);
  EXPECT_EQ(ticks, 1);
  s.Advance(300);
  EXPECT_EQ(ticks, 4);
  t.SetEnabled(false);
  s.Advance(1000);
  EXPECT_EQ(ticks, 4);
}

// What a renderer is asked of a form: the changes its peer is told, in order.
class FormChanges : public ui::Renderer {
 public:
  struct Peer : ui::ControlPeer {
    explicit Peer(std::vector<ui::Prop>* log) : log(log) {}
    void Update(ui::Prop what) override {
      if (log) log->push_back(what);
    }
    std::vector<ui::Prop>* log;
  };
  std::unique_ptr<ui::ControlPeer> CreatePeer(ui::Control& c) override {
    return std::make_unique<Peer>(c.kind() == ui::Kind::Form ? &changes : nullptr);
  }
  std::unique_ptr<ui::MenuPeer> CreateMenuPeer(ui::MenuItem&) override { return nullptr; }
  void Popup(ui::Menu&) override {}
  int TextWidth(const ui::Font&, const std::string& text) override {
    return static_cast<int>(text.size());
  }
  void ApplicationCursorChanged(ui::Cursor) override {}
  // How often the form was told a change.
  int Count(ui::Prop what) const {
    return static_cast<int>(std::count(changes.begin(), changes.end(), what));
  }
  std::vector<ui::Prop> changes;
};

TEST(Forms, ShowingAShownFormOnlyBringsItForward) {
  fake::Scheduler s;
  FormChanges renderer;
  ui::Application app(s, &renderer);
  ui::Form form(app, "F");
  int shown = 0;
  form.OnShow = [&] { ++shown; };
  form.Show();
  EXPECT_EQ(renderer.Count(ui::Prop::Visible), 1);
  EXPECT_EQ(renderer.Count(ui::Prop::Front), 0) << "a window that appears is in front already";
  form.Show();
  EXPECT_EQ(renderer.Count(ui::Prop::Front), 1);
  EXPECT_EQ(renderer.Count(ui::Prop::Visible), 1);
  EXPECT_EQ(shown, 1) << "it was shown once";
  form.Hide();
  form.Show();
  EXPECT_EQ(renderer.Count(ui::Prop::Visible), 3);
  EXPECT_EQ(renderer.Count(ui::Prop::Front), 1);
  EXPECT_EQ(shown, 2);
}

}  // namespace
