// The skin object: a skinned main window's pictures and gradient bars around the browser area,
// its shape, its hot spots, moving by the handle, resizing by the grip, full screen and the
// iconized mode. Skins are the .skn files of the working folder's "Skin" folder, each naming
// its bitmaps beside it (skin_file.h); the menus "スキン" get an item per file.
//
// The main window makes the object at creation (DoLoadSkin) when the display can shape
// windows and a skin file exists, and destroys it at close. It owns the pictures, the bars, the
// hot-spot marker and the bobbing wave; it is given the window and the controls it dresses, the
// two skin menus, the popup menu the handle opens, IconActionTimer (which it switches and whose
// ticks it takes), the window's SkinIndex, and the pointer, the screen and the dialogs. GUI
// thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "browser/skins/skin_file.h"
#include "browser/skins/skin_geometry.h"
#include "platform/services.h"
#include "text/files.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/timer.h"

namespace mirabo {

class TSkin {
 public:
  struct Controls {
    ui::Form& window;
    ui::Panel& main_area;
    ui::Control& base_panel;
    ui::Control& ex_panel;
    ui::Control& addin_panel;
    ui::Control& size_ctrl_panel;  // "最大化": shown only in full screen
    ui::MenuItem& skin1;           // "スキン" in the main menu
    ui::MenuItem& skin2;           // and in the popup menu
    ui::Menu& popup;               // what the handle's hot spot opens
    ui::Timer& icon_timer;         // IconActionTimer
    int& skin_index;               // the window's SkinIndex
  };
  struct Services {
    ui::Application& app;
    platform::Pointer& pointer;
    platform::Screen& screen;
    platform::Dialogs& dialogs;
  };
  enum class Mode { Normal, Iconized };

  TSkin(Controls controls, Services services);
  // Takes the skin's pictures away and gives the window back its whole rectangle.
  ~TSkin();
  TSkin(const TSkin&) = delete;
  TSkin& operator=(const TSkin&) = delete;

  // The skin files of the Skin folder, by name; whether there is one.
  bool ListSkins();
  // The name of skin i with its ".skn" (the system's text); empty when there is none.
  std::string SkinName(int i) const;
  // An item under each "スキン" menu for every skin, tagged with its index.
  void AddMenuItems();

  // SkinClick: the window in the skin's layout, then skin `index` on it.
  void SkinClick(int index);
  // Reads and puts on skin `index`; false when it could not.
  bool LoadSkin(int index);
  void UnloadSkin();
  void BuildBar(int bar);
  void ApplyShape(Mode mode);

  // The mouse on a picture (its press, move and release) and on the marker.
  void PictureDown(ui::Image& picture, ui::MouseButton button, int x, int y);
  void PictureMove(ui::Image& picture, int x, int y);
  void PictureUp(ui::Image& picture, ui::MouseButton button, int x, int y);
  void MarkerDown();

  // Full screen for the skinned window, on or off.
  void SetMaximized(bool on);
  // Hot spot 3: the plain window again, where the browser area was.
  void TakeOff();
  // IconActionTimer's tick: the iconized window bobs.
  void IconActionTick();

  // --- what the tests and the main window read ---
  int SkinCount() const { return static_cast<int>(names_.size()); }
  int CurrentIndex() const { return current_index_; }
  int PictureCount() const { return static_cast<int>(pictures_.size()); }
  ui::Image* Picture(int i) const { return i >= 0 && i < PictureCount() ? pictures_[i] : nullptr; }
  ui::Image* Bar(int k) const { return bars_[k]; }
  ui::Shape* Highlight() const { return highlight_; }
  const std::array<HotRect, 4>& HotRects() const { return hot_; }
  bool maximized() const { return maximized_; }
  bool dragging() const { return dragging_; }
  bool iconized() const;
  int BobStep() const { return bob_step_; }
  int BobBaseTop() const { return bob_base_top_; }

 private:
  void DestroyPictures();
  void ShowMarker(const ui::Image& picture, int spot);
  void RunCommand(int spot);
  void DrawBand(int x, int y);
  SizeChange Clamped(int x, int y) const;
  void Iconize();
  void LeaveIcon();

  ui::Form& window_;
  Controls c_;
  Services s_;
  std::vector<text::FileName> names_;      // SkinNames
  std::vector<ui::MenuItem*> menu_items_;  // the items added under both menus
  std::vector<ui::Image*> pictures_;       // Pictures, by number
  std::array<ui::Image*, 4> bars_{};       // Bars: top, right, bottom, left
  ui::Shape* highlight_ = nullptr;         // the hot-spot marker, made when first needed
  int current_index_ = -1;
  bool dragging_ = false;
  int drag_x_ = 0, drag_y_ = 0;             // where the drag began, in the picture
  int band_x_ = 0, band_y_ = 0;             // the last band's corner; 0, 0: none drawn
  int saved_width_ = 0, saved_height_ = 0;  // the window before full screen
  bool maximized_ = false;
  std::array<BarLook, 4> bar_looks_{};
  std::array<HotRect, 4> hot_{};
  int bob_step_ = 0;      // BobStep, degrees
  int bob_base_top_ = 0;  // BobBaseTop
};

}  // namespace mirabo
