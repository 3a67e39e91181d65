// Menus: the peers of menu items, the menu shells of main and popup menus, and the popup at the
// pointer.
#include <algorithm>
#include <memory>

#include "platform/gtk/gtk_peers.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace platform::gtk {
namespace {

// Peer of a menu's root item, which has no widget of its own: its items go into the shell that
// BindRoot recorded for it, and destroying the peer unbinds that shell.
class RootMenuPeer : public ui::MenuPeer {
 public:
  RootMenuPeer(GtkRenderer& r, ui::MenuItem& root) : r_(r), root_(root) {}
  ~RootMenuPeer() override { r_.UnbindRoot(root_); }
  void Update() override {}
  void ChildrenChanged() override { r_.RelinkMenu(root_); }

 private:
  GtkRenderer& r_;
  ui::MenuItem& root_;
};

// Peer of a non-root item. It owns one menu item widget and, once needed, a submenu, each held by
// a sunk reference. The kind of widget (separator, plain or check) can change, and each
// replacement relinks the parent's shell.
class MenuItemPeer : public ui::MenuPeer {
 public:
  MenuItemPeer(GtkRenderer& r, ui::MenuItem& item)
      : r_(r), item_(item), alive_(std::make_shared<bool>(true)) {
    Build();
  }
  ~MenuItemPeer() override {
    *alive_ = false;
    RemoveFromParent(widget_);
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
    if (submenu_) {
      gtk_widget_destroy(submenu_);
      g_object_unref(submenu_);
    }
  }

  GtkWidget* widget() const { return widget_; }
  // The submenu of the item, made on first use.
  GtkWidget* submenu() {
    if (!submenu_) {
      submenu_ = gtk_menu_new();
      g_object_ref_sink(submenu_);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget_), submenu_);
    }
    return submenu_;
  }

  void Update() override {
    // Only a check mark appearing or going rebuilds, and never for a separator. E.g. a plain item
    // whose checked() turns true is destroyed and rebuilt as a check item, and the parent's shell
    // is relinked so the new widget takes the old one's place; any other change goes to Sync.
    if (!item_.is_separator() && item_.checked() != check_) {
      // A plain item that gets a check mark (or loses it) becomes the other kind of item.
      GtkWidget* old = widget_;
      // The submenu is taken off the old widget so Build can hang it on the new one.
      if (submenu_) gtk_menu_item_set_submenu(GTK_MENU_ITEM(old), nullptr);
      RemoveFromParent(old);
      gtk_widget_destroy(old);
      g_object_unref(old);
      Build();
      if (item_.parent()) r_.RelinkMenu(*item_.parent());
      return;
    }
    Sync();
  }
  void ChildrenChanged() override {
    // An item with no children and no submenu is left alone, since RelinkMenu would call submenu()
    // and hang an empty submenu on it.
    if (!item_.items().empty() || submenu_) r_.RelinkMenu(item_);
  }

 private:
  void Build() {
    if (item_.is_separator()) {
      widget_ = gtk_separator_menu_item_new();
      check_ = false;
    } else {
      check_ = item_.checked();
      widget_ = check_ ? gtk_check_menu_item_new() : gtk_menu_item_new();
      if (check_)
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget_), item_.radio());
      gtk_menu_item_set_use_underline(GTK_MENU_ITEM(widget_), TRUE);
      g_signal_connect_after(widget_, "activate", G_CALLBACK(OnActivate), this);
    }
    g_object_ref_sink(widget_);
    if (!item_.name().empty()) Name(widget_, item_.name());
    if (submenu_) gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget_), submenu_);
    Sync();
  }

  void Sync() {
    gtk_widget_set_visible(widget_, item_.visible());
    if (item_.is_separator()) return;
    gtk_menu_item_set_label(GTK_MENU_ITEM(widget_), MnemonicText(item_.caption()).c_str());
    gtk_widget_set_tooltip_text(widget_,
                                item_.hint().empty() ? nullptr : Utf8(item_.hint()).c_str());
    gtk_widget_set_sensitive(widget_, item_.enabled());
    if (check_) {
      auto* cm = GTK_CHECK_MENU_ITEM(widget_);
      gtk_check_menu_item_set_draw_as_radio(cm, item_.radio());
      if (gtk_check_menu_item_get_active(cm) != item_.checked()) {
        syncing_ = true;  // setting the mark activates the item: not a choice of the user's
        gtk_check_menu_item_set_active(cm, item_.checked());
        syncing_ = false;
      }
    }
  }

  static void OnActivate(GtkMenuItem* w, gpointer self) {
    auto* p = static_cast<MenuItemPeer*>(self);
    // Activations raised by Sync setting the mark, and those of a widget replaced by a rebuild,
    // are dropped.
    if (p->syncing_ || GTK_WIDGET(w) != p->widget_) return;
    // An item that opens a submenu is activated as its submenu opens, as the original raised
    // the click of such an item.
    Alive alive = p->alive_;
    p->item_.Click();
    // The handler decides the check mark: the widget shows the model's.
    if (*alive) p->Update();
  }

  GtkRenderer& r_;
  ui::MenuItem& item_;
  Alive alive_;
  GtkWidget* widget_ = nullptr;   // reference held
  GtkWidget* submenu_ = nullptr;  // reference held
  bool check_ = false;
  bool syncing_ = false;
};

}  // namespace

std::unique_ptr<ui::MenuPeer> GtkRenderer::CreateMenuPeer(ui::MenuItem& item) {
  if (!item.parent()) return std::make_unique<RootMenuPeer>(*this, item);
  return std::make_unique<MenuItemPeer>(*this, item);
}

void GtkRenderer::BindRoot(ui::MenuItem& root, GtkWidget* shell) {
  // Unbinding first releases any shell this root had; the map then holds its own reference to the
  // new shell.
  UnbindRoot(root);
  g_object_ref(shell);
  roots_[&root] = shell;
  if (!root.peer()) root.SetPeer(CreateMenuPeer(root));
  RelinkMenu(root);
}

void GtkRenderer::UnbindRoot(ui::MenuItem& root) {
  // No-op for a root never bound. Popup entries sharing this shell are destroyed and released. The
  // shell is then emptied, which detaches the item widgets their peers still hold, and the map's
  // reference is dropped.
  auto it = roots_.find(&root);
  if (it == roots_.end()) return;
  GtkWidget* shell = it->second;
  roots_.erase(it);
  for (auto p = popups_.begin(); p != popups_.end();) {
    if (p->second == shell) {
      gtk_widget_destroy(p->second);
      g_object_unref(p->second);
      p = popups_.erase(p);
    } else {
      ++p;
    }
  }
  RemoveAllChildren(shell);
  g_object_unref(shell);
}

void GtkRenderer::RelinkMenu(ui::MenuItem& parent) {
  // Rebuilds one shell in model order: a root's bound shell (nothing if unbound) or an item's
  // submenu, made if missing. E.g. items A, B, C where B was rebuilt give A, new B, C after
  // emptying and appending again; only freshly made peers with children fill their own submenus.
  GtkWidget* shell = nullptr;
  if (!parent.parent()) {
    auto it = roots_.find(&parent);
    if (it == roots_.end()) return;
    shell = it->second;
  } else {
    auto* pp = dynamic_cast<MenuItemPeer*>(parent.peer());
    if (!pp) return;
    shell = pp->submenu();
  }
  RemoveAllChildren(shell);
  for (auto& item : parent.items()) {
    bool fresh = !item->peer();
    if (fresh) item->SetPeer(CreateMenuPeer(*item));
    auto* ip = dynamic_cast<MenuItemPeer*>(item->peer());
    if (!ip) continue;
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), ip->widget());
    if (fresh && !item->items().empty()) RelinkMenu(*item);
  }
}

ui::Form* GtkRenderer::FormOfMenu(const ui::MenuItem& root) const {
  for (ui::Form* f : forms_) {
    if (f->popup_menu() && &f->popup_menu()->root() == &root) return f;
    if (f->main_menu() && &f->main_menu()->root() == &root) return f;
  }
  return nullptr;
}

void GtkRenderer::Popup(ui::Menu& menu) {
  GtkWidget* shell = nullptr;
  // Shells are made once per menu and kept in popups_; the first call sinks the new menu and binds
  // the root to it, which takes a second reference.
  if (auto it = popups_.find(&menu); it != popups_.end()) {
    shell = it->second;
  } else {
    shell = gtk_menu_new();
    g_object_ref_sink(shell);
    Name(shell, menu.root().name());
    BindRoot(menu.root(), shell);
    popups_[&menu] = shell;
  }
  GdkEvent* ev = gtk_get_current_event();
  if (ev) {
    gtk_menu_popup_at_pointer(GTK_MENU(shell), ev);
    gdk_event_free(ev);
    return;
  }
  // Not in answer to an event (a timer, a hot key of the model's): at the pointer, over the
  // form that owns the menu.
  ui::Form* form = FormOfMenu(menu.root());
  GtkWidget* win = form ? WidgetOf(*form) : nullptr;
  GdkWindow* gw = win ? gtk_widget_get_window(win) : nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // Without the form's window or a pointer device, GTK places the menu with no trigger event.
  if (gw && pointer) {
    int x = 0, y = 0;
    gdk_window_get_device_position(gw, pointer, &x, &y, nullptr);
    // A 1x1 rectangle at the pointer, in the form window's coordinates, with both gravities
    // north-west, puts the menu's top-left corner at the pointer.
    GdkRectangle rect{x, y, 1, 1};
    // The menu grabs the pointer as for a click there.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(gw));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x = x;
    trigger->button.y = y;
    trigger->button.button = 3;
    gdk_event_set_device(trigger, pointer);
    gtk_menu_popup_at_rect(GTK_MENU(shell), gw, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(shell), nullptr);
  }
}

GtkWidget* GtkRenderer::MenuItemWidgetOf(const ui::MenuItem& item) {
  auto* p = dynamic_cast<MenuItemPeer*>(item.peer());
  return p ? p->widget() : nullptr;
}

GtkWidget* GtkRenderer::PopupWidgetOf(ui::Menu& menu) const {
  auto it = popups_.find(&menu);
  return it == popups_.end() ? nullptr : it->second;
}

}  // namespace platform::gtk
