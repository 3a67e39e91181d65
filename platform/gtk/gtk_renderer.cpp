/*
 * Implements the renderer's core: making a peer for each control kind, keeping the list of forms
 * that have windows, and installing the screen-wide CSS and default font. CreatePeer picks a
 * family's maker by the control's kind and then runs the peer's second construction stage, so the
 * widgets exist before the peer is returned. forms_ grows in FormCreated and shrinks in
 * FormDestroyed; both the application cursor and its membership test read it. WidgetOf and
 * ContainerOf go through the control's peer and answer nullptr for a control without a Peer.
 */
#include "platform/gtk/gtk_renderer.h"

#include <algorithm>

#include "platform/gtk/app_cursor.h"
#include "platform/gtk/gtk_peers.h"

namespace platform::gtk {

// The peers of each family are in their own files (gtk_peers.h names them); the renderer makes
// them, keeps the menu shells and the forms, and answers what tests and tools ask of a control.

GtkRenderer::GtkRenderer()
    : app_cursor_(std::make_unique<ApplicationCursor>([this](GtkWidget* top) {
        // The cursor object asks whether a top-level widget is one of the renderer's forms; any
        // other window, such as a dialog, matches none and gets false.
        for (ui::Form* f : forms_)
          if (WidgetOf(*f) == top) return true;
        return false;
      })) {
  // One provider for the whole screen at application priority, so kRendererCss overrides the
  // theme; the per-widget providers are separate from it.
  css_ = gtk_css_provider_new();
  // -1 means the CSS is NUL-terminated; a parse error is not reported (nullptr error).
  gtk_css_provider_load_from_data(css_, kRendererCss, -1, nullptr);
  // Without a default screen the provider is not added; the destructor checks the same before
  // removing it.
  if (GdkScreen* screen = gdk_screen_get_default())
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Menus, boxes and anything else without a font of its own: the Japanese stand-in of the
  // original's system font, at the original's 9 points.
  if (GtkSettings* s = gtk_settings_get_default())
    g_object_set(s, "gtk-font-name", "IPAPGothic 9", nullptr);
}

// Popup menus are destroyed and then their held reference dropped; root shells only lose the
// reference held here.
GtkRenderer::~GtkRenderer() {
  for (auto& [menu, widget] : popups_) {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
  for (auto& [root, shell] : roots_) g_object_unref(shell);
  // The provider is taken off the screen before its last reference goes.
  if (GdkScreen* screen = gdk_screen_get_default())
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(css_));
  g_object_unref(css_);
}

// Each kind gets its family's maker; Button and SpeedButton share one, told apart by the flat
// flag.
std::unique_ptr<ui::ControlPeer> GtkRenderer::CreatePeer(ui::Control& c) {
  std::unique_ptr<Peer> p;
  switch (c.kind()) {
    case ui::Kind::Form:
      p = NewFormPeer(*this, c);
      break;
    case ui::Kind::Panel:
      p = NewPanelPeer(*this, c);
      break;
    case ui::Kind::GroupBox:
      p = NewGroupBoxPeer(*this, c);
      break;
    case ui::Kind::Button:
      p = NewButtonPeer(*this, c, false);
      break;
    case ui::Kind::SpeedButton:
      p = NewButtonPeer(*this, c, true);
      break;
    case ui::Kind::CheckBox:
      p = NewCheckBoxPeer(*this, c);
      break;
    case ui::Kind::Edit:
      p = NewEditPeer(*this, c);
      break;
    case ui::Kind::Memo:
      p = NewMemoPeer(*this, c);
      break;
    case ui::Kind::Label:
      p = NewLabelPeer(*this, c);
      break;
    case ui::Kind::StatusBar:
      p = NewStatusBarPeer(*this, c);
      break;
    case ui::Kind::PageControl:
      p = NewPageControlPeer(*this, c);
      break;
    case ui::Kind::TabSheet:
      p = NewTabSheetPeer(*this, c);
      break;
    case ui::Kind::Browser:
      p = NewBrowserPeer(*this, c);
      break;
    case ui::Kind::Image:
      p = NewImagePeer(*this, c);
      break;
    case ui::Kind::ListBox:
      p = NewListBoxPeer(*this, c);
      break;
    case ui::Kind::Gauge:
      p = NewGaugePeer(*this, c);
      break;
    case ui::Kind::Shape:
      p = NewShapePeer(*this, c);
      break;
  }
  // Start builds the widgets through virtual methods, so it must run here, once the derived peer
  // is fully constructed, not from Peer's constructor.
  p->Start();
  return p;
}

// Recorded in creation order; this order is the order windows are handed to the cursor.
void GtkRenderer::FormCreated(ui::Form& form) { forms_.push_back(&form); }

void GtkRenderer::ApplicationCursorChanged(ui::Cursor cursor) {
  std::vector<GtkWidget*> windows;
  // Each recorded form's widget is collected; the cursor is then applied to all of them at once.
  for (ui::Form* f : forms_) windows.push_back(WidgetOf(*f));
  app_cursor_->Set(cursor, windows);
}

void GtkRenderer::FormDestroyed(ui::Form& form) {
  // Erase-remove drops every entry equal to form; a form never recorded leaves the list unchanged.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
}

GtkWidget* GtkRenderer::WidgetOf(const ui::Control& control) {
  // dynamic_cast gives nullptr for a control with no peer or one that is not a Peer.
  auto* p = dynamic_cast<Peer*>(control.peer());
  return p ? p->widget() : nullptr;
}

GtkWidget* GtkRenderer::ContainerOf(const ui::Control& control) {
  auto* p = dynamic_cast<Peer*>(control.peer());
  // inner() is nullptr for controls that hold no children, so this answers nullptr for them too.
  return p ? p->inner() : nullptr;
}

}  // namespace platform::gtk
