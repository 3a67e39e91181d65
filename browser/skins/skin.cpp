/*
 * Puts a skin on the main window and runs it. ListSkins and AddMenuItems fill names_ and both skin
 * menus. SkinClick lays the window out and calls LoadSkin, which parses the .skn text, builds the
 * four gradient bars, adds one keyed Image per bitmap and shapes the window from their non-yellow
 * pixels. The pictures' mouse handlers share dragging_ and the press point: a drag on the handle
 * or icon moves the window, a drag on the grip draws a band that the release applies as a resize,
 * and a hot spot shows a marker whose press runs one of four commands.
 */
#include "browser/skins/skin.h"

#include <utility>

#include "browser/skins/bmp.h"
#include "config.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

// A path relative to the working folder for the .skn files; the bitmaps are read instead through
// LocalPath of a system-text "Skin\" path.
constexpr const char* kSkinFolder = "Skin";
// The key colour: yellow pixels are neither drawn nor part of the window.
constexpr std::uint32_t kKey = 0xFFFF00;
// Must stay the same colour as kKey, or the transparent pixels drawn and the window shape traced
// would disagree.
const ui::Color kKeyColor = ui::Color::Rgb(255, 255, 0);
// The largest .skn file read.
constexpr std::size_t kMaxSkinFile = 64 * 1024;

}  // namespace

TSkin::TSkin(Controls controls, Services services)
    : window_(controls.window), c_(controls), s_(services) {}

// The icon timer is stopped first so that no tick moves the window during teardown; the items
// AddMenuItems added are taken out of the menus it was given, and a nullopt region gives the
// window its full rectangle.
TSkin::~TSkin() {
  c_.icon_timer.SetEnabled(false);
  UnloadSkin();
  for (ui::MenuItem* item : menu_items_) item->parent()->Remove(item);
  window_.SetRegion(std::nullopt);
}

// Appends to names_; a name of just ".skn" is passed over because its size must exceed 4.
bool TSkin::ListSkins() {
  std::optional<std::vector<text::FileName>> all = text::ListFolder(kSkinFolder);
  if (all)
    for (const text::FileName& name : *all)
      if (name.size() > 4 && text::EndsWithIgnoringCase(name, ".skn")) names_.push_back(name);
  // In the order a Windows folder lists them (ListFolder's), so an index a Windows program
  // saved in Config.txt names the same skin here.
  return !names_.empty();
}

std::string TSkin::SkinName(int i) const {
  // An index out of range gives an empty string rather than failing.
  return i >= 0 && i < SkinCount() ? text::ToSjis(names_[i]) : std::string();
}

void TSkin::AddMenuItems() {
  for (int i = 0; i < SkinCount(); ++i) {
    // Each pair is named by index, with "_2" on the popup copy so that the names differ; only the
    // main menu item is given the click handler here.
    ui::MenuItem* item = c_.skin1.Add("SkinItem" + std::to_string(i), SkinName(i));
    item->SetTag(i);
    item->SetOnClick([this](ui::MenuItem& m) { SkinClick(m.tag()); });
    ui::MenuItem* twin = c_.skin2.Add("SkinItem" + std::to_string(i) + "_2", SkinName(i));
    twin->SetTag(i);
    item->Twin(*twin);
    menu_items_.push_back(item);
    menu_items_.push_back(twin);
  }
}

// The window is unmaximized, hidden and laid out before LoadSkin so the bars and pictures are
// placed against the new area. For example, a 1920×1080 screen with margin 10 gives an area of
// 1280×720 at 10,10, and a window 1300 wide at (1920/2 - 1300/2) = 310.
void TSkin::SkinClick(int index) {
  window_.SetMaximized(false);
  c_.main_area.SetAlign(ui::Align::None);
  window_.Hide();
  const int sw = s_.pointer.ScreenWidth(), sh = s_.pointer.ScreenHeight();
  const int m = config::kSkinMargin;
  c_.main_area.SetBounds({m, m, sw * 2 / 3, sh * 2 / 3});
  const ui::Rect a = c_.main_area.bounds();
  window_.SetPosition(ui::FormPosition::Designed);
  window_.SetBounds({sw / 2 - (a.width + 2 * m) / 2, sh / 2 - (a.height + 2 * m) / 2, a.right() + m,
                     a.bottom() + m});
  LoadSkin(index);
  window_.Show();
  // This is set whether or not LoadSkin worked: -1 after a failure past its unload, or the earlier
  // index when the file itself could not be read.
  c_.skin_index = current_index_;
}

bool TSkin::LoadSkin(int index) {
  if (index < 0 || index >= SkinCount()) return false;
  // Reads at most kMaxSkinFile bytes of the file.
  std::optional<std::string> text =
      text::ReadHead(std::string(kSkinFolder) + "/" + names_[index], kMaxSkinFile);
  if (!text) return false;
  // The drag and full-screen flags are reset before the old pictures go, so nothing refers to the
  // old layout.
  dragging_ = false;
  maximized_ = false;
  UnloadSkin();
  std::optional<SkinFile> skin = ParseSkn(*text);
  if (!skin) {
    // A file that is no skin is refused as a skin whose bitmap does not load.
    s_.dialogs.MessageBox("Skin\\"_sj + SkinName(index), "ファイルが開けません。"_sj);
    return false;
  }
  // The bars are built from the parsed looks against the area's current bounds, before any
  // picture.
  bar_looks_ = skin->bars;
  for (int k : {kBarTop, kBarBottom, kBarRight, kBarLeft}) BuildBar(k);
  const ui::Rect area = c_.main_area.bounds();
  // Picture n keeps its place in the file as its tag and index, which the kPic constants name. A
  // bitmap that is missing or unreadable unloads everything added so far, bars included.
  for (int n = 0; n < static_cast<int>(skin->pictures.size()); ++n) {
    const SkinPicture& p = skin->pictures[n];
    const std::string stored = "Skin\\"_sj + p.file;
    std::optional<std::string> bytes = text::ReadAll(text::LocalPath(stored));
    std::optional<ui::Bitmap> bitmap = bytes ? ReadBmp(*bytes) : std::nullopt;
    if (!bitmap) {
      s_.dialogs.MessageBox(stored, "ファイルが開けません。"_sj);
      UnloadSkin();
      return false;
    }
    auto* image = window_.Add<ui::Image>("SkinPicture" + std::to_string(n));
    image->SetTag(n);
    image->SetBounds(PictureBounds(n, bitmap->width, bitmap->height, p.dx, p.dy, area));
    image->SetBitmap(std::move(*bitmap), kKeyColor);
    // The buttons' copy and the icon start hidden; Iconize shows the icon.
    image->SetVisible(n != kPicButtonsCopy && n != kPicIcon);
    image->OnMouseDown = [this, image](ui::MouseButton b, int x, int y) {
      PictureDown(*image, b, x, y);
    };
    image->OnMouseMove = [this, image](int x, int y) { PictureMove(*image, x, y); };
    image->OnMouseUp = [this, image](ui::MouseButton b, int x, int y) {
      PictureUp(*image, b, x, y);
    };
    pictures_.push_back(image);
  }
  hot_ = skin->hot;
  c_.main_area.SetColor(ColorOf(skin->colors[0]));
  c_.base_panel.SetColor(ColorOf(skin->colors[1]));
  c_.ex_panel.SetColor(ColorOf(skin->colors[2]));
  // The third colour serves both the ex and the add-in panels.
  c_.addin_panel.SetColor(ColorOf(skin->colors[2]));
  current_index_ = index;
  ApplyShape(Mode::Normal);
  return true;
}

// Bars and the marker are set to null after destruction so that BuildBar, ApplyShape and
// PictureMove see them as absent and remake or skip them.
void TSkin::DestroyPictures() {
  for (ui::Image* p : pictures_) window_.DestroyChild(p);
  pictures_.clear();
  for (ui::Image*& b : bars_)
    if (b) {
      window_.DestroyChild(b);
      b = nullptr;
    }
  if (highlight_) {
    window_.DestroyChild(highlight_);
    highlight_ = nullptr;
  }
}

void TSkin::UnloadSkin() {
  DestroyPictures();
  // -1 means no skin is on.
  current_index_ = -1;
}

void TSkin::BuildBar(int k) {
  // Rebuilding replaces the old bar, so a resize leaves one Image per side.
  if (bars_[k]) window_.DestroyChild(bars_[k]);
  const ui::Rect r = BarBounds(k, bar_looks_[k], c_.main_area.bounds());
  auto* bar = window_.Add<ui::Image>("SkinBar" + std::to_string(k));
  bar->SetBounds(r);
  bar->SetBitmap(BarPixels(k, bar_looks_[k], r.width, r.height));
  bars_[k] = bar;
}

// Normal mode uses the area's rectangle plus each visible picture and bar, each traced without its
// yellow pixels at its window position. Iconized mode uses the icon alone, or an empty list when
// there is no icon. Either way any drag in progress ends.
void TSkin::ApplyShape(Mode mode) {
  std::vector<ui::Rect> shape;
  auto add = [&](const ui::Image* image) {
    std::vector<ui::Rect> part =
        ShapeFromBitmap(image->bitmap(), kKey, image->left(), image->top());
    shape.insert(shape.end(), part.begin(), part.end());
  };
  if (mode == Mode::Normal) {
    shape.push_back(c_.main_area.bounds());
    for (const ui::Image* p : pictures_)
      if (p->visible()) add(p);
    for (const ui::Image* b : bars_)
      if (b && b->visible()) add(b);
  } else if (const ui::Image* icon = Picture(kPicIcon)) {
    add(icon);
  }
  window_.SetRegion(std::move(shape));
  dragging_ = false;
}

bool TSkin::iconized() const {
  const ui::Image* icon = Picture(kPicIcon);
  // The icon's show-hint flag doubles as the iconized state: Iconize sets it and LeaveIcon clears
  // it.
  return icon && icon->show_hint();
}

// --- the mouse ---

void TSkin::ShowMarker(const ui::Image& picture, int spot) {
  // One hint per hot spot, 0 to 3, given in the system's text; spot 2 shows another hint while
  // maximized. highlight_ must already exist, which PictureMove ensures.
  static const char* const kTips[] = {"メインメニュー", "アイコン化（右クリック→解除）", "最大化",
                                      "スキン解除"};
  // Hot rectangles are relative to their picture, so they are offset by its position.
  const HotRect& r = hot_[spot];
  highlight_->SetBounds(
      {picture.left() + r.left, picture.top() + r.top, r.right - r.left, r.bottom - r.top});
  highlight_->SetTag(spot);
  highlight_->SetHint(spot == 2 && maximized_ ? "最大化解除"_sj : text::ToSjis(kTips[spot]));
  highlight_->SetVisible(true);
}

void TSkin::PictureMove(ui::Image& p, int x, int y) {
  const int t = p.tag();
  // The marker is made hidden on the first move over a picture numbered up to kPicButtons; its
  // press runs the spot stored in its tag.
  if (t <= kPicButtons && !highlight_) {
    highlight_ = window_.Add<ui::Shape>("Highlight");
    highlight_->SetPen(ui::Color::Rgb(255, 0, 0), 2, true);
    highlight_->SetCursor(ui::Cursor::HandPoint);
    highlight_->SetShowHint(true);
    highlight_->SetVisible(false);
    highlight_->OnMouseDown = [this](ui::MouseButton) { MarkerDown(); };
  }
  if (t == kPicHandle) {
    p.SetCursor(ui::Cursor::SizeAll);
    if (InHotSpot(hot_[0], x, y))
      ShowMarker(p, 0);
    else
      highlight_->SetVisible(false);
  } else if (t == kPicButtonsCopy || t == kPicButtons) {
    // Spots 1 to 3 belong to the buttons; the first that holds the pointer wins, and 4 means none
    // does.
    int spot = 1;
    while (spot <= 3 && !InHotSpot(hot_[spot], x, y)) ++spot;
    if (spot <= 3)
      ShowMarker(p, spot);
    else
      highlight_->SetVisible(false);
  } else {
    p.SetCursor(ui::Cursor::SizeAll);
  }
  // The window moves by the pointer's offset from the press point; since the picture moves with
  // it, the offset stays picture-relative. bob_base_top_ follows, so an icon bobs where it was
  // dropped.
  if (dragging_ && (t == kPicHandle || t == kPicIcon)) {
    window_.SetBounds({window_.left() + x - drag_x_, window_.top() + y - drag_y_, window_.width(),
                       window_.height()});
    bob_base_top_ = window_.top();
  }
  if (dragging_ && t == kPicGrip) DrawBand(x, y);
}

void TSkin::PictureDown(ui::Image& p, ui::MouseButton button, int x, int y) {
  // A right press on the shown icon leaves icon mode instead of starting a drag, and a second
  // press during a drag is ignored.
  if (p.tag() == kPicIcon && iconized() && button == ui::MouseButton::Right) {
    LeaveIcon();
    return;
  }
  if (dragging_) return;
  dragging_ = true;
  drag_x_ = x;
  drag_y_ = y;
  band_x_ = band_y_ = 0;
  // Calling the move handler lets the press itself place the marker or start moving.
  PictureMove(p, x, y);
}

void TSkin::MarkerDown() {
  if (!highlight_) return;
  RunCommand(highlight_->tag());
  // RunCommand may unload the skin through TakeOff, which destroys highlight_ and sets it to null,
  // so it is tested again.
  if (highlight_) {
    window_.DestroyChild(highlight_);
    highlight_ = nullptr;
  }
}

void TSkin::RunCommand(int spot) {
  // Spots outside 0 to 3 do nothing.
  switch (spot) {
    case 0:
      s_.app.Popup(c_.popup);
      break;
    case 1:
      Iconize();
      break;
    case 2:
      SetMaximized(!maximized_);
      break;
    case 3:
      TakeOff();
      break;
  }
}

void TSkin::Iconize() {
  ui::Image* icon = Picture(kPicIcon);
  icon->SetHint("右クリックでアイコン解除"_sj);
  icon->SetShowHint(true);
  icon->SetVisible(true);
  ApplyShape(Mode::Iconized);
  window_.SetStayOnTop(true);
  // The top about which the icon bobs is recorded before the timer starts.
  bob_base_top_ = window_.top();
  c_.icon_timer.SetEnabled(true);
}

void TSkin::LeaveIcon() {
  ui::Image* icon = Picture(kPicIcon);
  window_.SetStayOnTop(false);
  icon->SetShowHint(false);
  icon->SetVisible(false);
  ApplyShape(Mode::Normal);
  c_.icon_timer.SetEnabled(false);
}

void TSkin::PictureUp(ui::Image& p, ui::MouseButton, int x, int y) {
  const bool was_dragging = dragging_;
  dragging_ = false;
  // A release with no press before it (the press went to the marker) resizes nothing.
  if (p.tag() != kPicGrip || !was_dragging) return;
  // The release uses the same clamp as the band, so the resize matches the last outline, which is
  // then cleared.
  const SizeChange d = Clamped(x, y);
  s_.screen.ShowOutlines({});
  band_x_ = band_y_ = 0;
  window_.SetBounds(
      {window_.left(), window_.top(), window_.width() + d.dx, window_.height() + d.dy});
  const ui::Rect a = c_.main_area.bounds();
  c_.main_area.SetBounds({a.left, a.top, a.width + d.dx, a.height + d.dy});
  // The buttons and their copy follow the right edge only; the grip follows both the right and the
  // bottom edge.
  for (int n : {kPicButtonsCopy, kPicButtons, kPicGrip}) {
    ui::Image* pic = Picture(n);
    pic->SetBounds(
        {pic->left() + d.dx, pic->top() + (n == kPicGrip ? d.dy : 0), pic->width(), pic->height()});
  }
  // The bars are rebuilt to the new area before the shape is traced again.
  for (int k : {kBarTop, kBarBottom, kBarRight, kBarLeft}) BuildBar(k);
  ApplyShape(Mode::Normal);
}

SizeChange TSkin::Clamped(int x, int y) const {
  // The offset from the press point, limited by ClampResize against the area, window and screen
  // sizes.
  return ClampResize({x - drag_x_, y - drag_y_}, c_.main_area.width(), c_.main_area.height(),
                     window_.width(), window_.height(), s_.pointer.ScreenWidth(),
                     s_.pointer.ScreenHeight());
}

void TSkin::DrawBand(int x, int y) {
  const SizeChange d = Clamped(x, y);
  const platform::Point origin = s_.pointer.ClientOrigin(window_);
  // Outlines are drawn in screen coordinates: the client origin plus the area's position.
  const int x0 = origin.x + c_.main_area.left(), y0 = origin.y + c_.main_area.top();
  const int w = c_.main_area.width() + d.dx, h = c_.main_area.height() + d.dy;
  std::vector<ui::Rect> band;
  // There are kSkinBandLines nested rectangles, each one pixel inside the last: 3 lines over
  // 400×300 give 400×300, 398×298 and 396×296.
  for (int i = 0; i < config::kSkinBandLines; ++i)
    band.push_back({x0 + i, y0 + i, w - 2 * i, h - 2 * i});
  s_.screen.ShowOutlines(band);
  // The band's corner is recorded relative to the picture.
  band_x_ = drag_x_ + d.dx;
  band_y_ = drag_y_ + d.dy;
}

// --- full screen, the plain window, the icon ---

void TSkin::SetMaximized(bool on) {
  if (on) {
    // The client origin is put at screen 0,0, so the frame lies off-screen: an origin 8,31 from
    // the window's corner puts the window at -8,-31.
    const platform::Point origin = s_.pointer.ClientOrigin(window_);
    const int off_x = origin.x - window_.left(), off_y = origin.y - window_.top();
    saved_width_ = window_.width();
    saved_height_ = window_.height();
    const int sw = s_.pointer.ScreenWidth(), sh = s_.pointer.ScreenHeight();
    window_.SetBounds({-off_x, -off_y, sw, sh});
    c_.main_area.SetBounds({0, 0, sw, sh});
  } else {
    // The saved size is centred within the full-screen size: going from 1920 wide back to 1000
    // puts the left edge at 960 - 500 = 460.
    window_.SetBounds({window_.width() / 2 - saved_width_ / 2,
                       window_.height() / 2 - saved_height_ / 2, saved_width_, saved_height_});
    const int m = config::kSkinMargin;
    c_.main_area.SetBounds({m, m, saved_width_ - 2 * m, saved_height_ - 2 * m});
  }
  for (ui::Image* b : bars_)
    if (b) b->SetVisible(!on);
  // Only the handle, the buttons and the grip come back when full screen ends.
  for (int n = kPicHandle; n <= kPicIcon; ++n)
    if (ui::Image* p = Picture(n))
      p->SetVisible(!on && (n == kPicHandle || n == kPicButtons || n == kPicGrip));
  maximized_ = on;
  ApplyShape(Mode::Normal);
  c_.size_ctrl_panel.SetVisible(on);
}

void TSkin::TakeOff() {
  // Unloading comes first; the area's bounds still hold the skin layout, so the plain window takes
  // the area's place on screen.
  UnloadSkin();
  window_.Hide();
  const ui::Rect a = c_.main_area.bounds();
  window_.SetBounds({window_.left() + a.left, window_.top() + a.top, a.width, a.height});
  c_.main_area.SetAlign(ui::Align::Client);
  window_.SetRegion(std::nullopt);
  c_.main_area.SetColor(ui::Color::Rgb(254, 245, 233));
  const ui::Color bar = ui::Color::Rgb(44, 56, 53);
  for (ui::Control* c : {&c_.base_panel, &c_.addin_panel, &c_.ex_panel}) c->SetColor(bar);
  window_.Show();
  // The wave restarts from 0 for any later icon mode.
  bob_step_ = 0;
}

void TSkin::IconActionTick() {
  // During a drag the wave restarts and the window is left where the pointer puts it.
  if (dragging_) {
    bob_step_ = 0;
    return;
  }
  window_.SetTop(BobTop(bob_base_top_, bob_step_));
  // Advances one degree per tick and wraps at 360.
  bob_step_ = (bob_step_ + 1) % 360;
}

}  // namespace mirabo
