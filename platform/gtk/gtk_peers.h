// What the renderer's peers share (internal to platform/gtk/): the base of every control's peer,
// the look (CSS, fonts, names), the focus rules, and the makers of each family's peers. Each
// family lives in a file of its own: gtk_containers.cpp, gtk_buttons.cpp, gtk_text_fields.cpp,
// gtk_lists.cpp, gtk_pages.cpp, gtk_form.cpp and, for menus, gtk_menus.cpp.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/gtk_renderer.h"
#include "ui/control.h"

namespace platform::gtk {

// --- the look (gtk_style.cpp) ---

// The look shared by every widget the renderer makes (they carry the style class "mirabo").
extern const char kRendererCss[];

std::string Utf8(const std::string& sjis);
// A caption with the original's accelerator marks ("&F", "&&") as a GTK mnemonic text.
std::string MnemonicText(const std::string& sjis);
std::string CssColor(const ui::Color& c);
// The CSS declarations of a model font: family, pixel size, weight and colour.
std::string FontCss(const ui::Font& f);
// One style provider per widget, replaced whenever the control's look changes. Whatever colour
// the control's font has, a disabled control (or one inside a disabled group) is drawn grey, as
// the original's were.
void SetWidgetCss(GtkWidget* w, const std::string& declarations,
                  const std::string& extra_rules = std::string());
void SetAccessibleName(GtkWidget* w, const std::string& utf8);
// The control's name as the widget's name and accessible id, and the style class "mirabo".
void Name(GtkWidget* w, const std::string& name);
void PaintColor(GtkWidget* w, cairo_t* cr, const ui::Color& c);
// A new font description of a model font (the caller frees it).
PangoFontDescription* PangoFont(const ui::Font& f);

// --- widgets (gtk_peer.cpp) ---

void RemoveFromParent(GtkWidget* w);
void RemoveAllChildren(GtkWidget* container);
// A fixed container that asks for no minimum size: every container of the model is one.
GtkWidget* NewMiraboFixed();
// The size the fixed container asks for (the model's).
void SetNaturalSize(GtkWidget* fixed, int w, int h);

// --- the focus rules (gtk_focus.cpp) ---

// The "focus" handler of a container that Tab visits as one stop, as the original's list boxes
// and tab rows were: Tab enters it at `entry` (its chosen item) and leaves it from any item;
// the arrow keys move between the items.
gboolean FocusAsOneStop(GtkWidget* holder, GtkDirectionType direction, GtkWidget* entry);
// The "focus" handler of a container's fixed container (peer: its Peer): Tab moves the focus
// through the children in the order the form created them (the form library's tab order), not
// by their places on the screen.
gboolean FocusInCreationOrder(GtkWidget* fixed, GtkDirectionType direction, gpointer peer);

// --- an input method's composition (gtk_text_fields.cpp) ---

// An entry or a text view tells of its input method's composition as it changes.
void WatchComposition(GtkWidget* field);
// Whether an input method is composing text in this widget (an entry, a text view, a page).
bool Composing(GtkWidget* w);

// --- key translation (gtk_keys.cpp) ---

// The Windows virtual-key code of a key press on a window: the key's own code, whatever shift
// state or layout made the character; 0 when it has none.
int KeyCodeOf(GtkWidget* window, const GdkEventKey* ev);

// ------------------------------------------------------------------------------------------

// A flag the peer drops when it goes, so a handler that ran model code (which may destroy the
// control) knows whether it may still touch the peer.
using Alive = std::shared_ptr<bool>;

// Runs a model call from a widget's signal; false when the peer went away meanwhile.
template <class F>
bool StillAlive(const Alive& alive, F&& f) {
  Alive keep = alive;
  f();
  return *keep;
}

// The base of every control's peer (gtk_peer.cpp): it owns the control's widgets, places them
// in its parent's container at the model's bounds, and applies the model's properties.
class Peer : public ui::ControlPeer {
 public:
  Peer(GtkRenderer& r, ui::Control& c) : r_(r), c_(c), alive_(std::make_shared<bool>(true)) {}
  ~Peer() override;

  // Second stage of construction: widgets, names, properties, then the place in the parent.
  void Start();

  void Update(ui::Prop what) override { Apply(what); }

  ui::Control& control() { return c_; }
  GtkWidget* outer() const { return outer_; }
  // The widget that is the control (for tests, focus, accessible names).
  virtual GtkWidget* widget() const { return outer_; }
  // Where children go; nullptr for controls that hold none.
  GtkWidget* inner() const { return inner_; }

  Peer* ParentPeer() const {
    return c_.parent() ? dynamic_cast<Peer*>(c_.parent()->peer()) : nullptr;
  }

  // A child's widget moves into this container.
  virtual void PlaceChild(Peer& child);
  // A child's bounds changed: place it at the model's bounds.
  virtual void MoveChild(Peer& child);
  virtual void ChildGoing(Peer&) {}

 protected:
  virtual void Build() = 0;
  // Where the model's (0, 0) of children is inside inner().
  virtual void ChildOrigin(int& x, int& y) {
    x = 0;
    y = 0;
  }

  virtual void Apply(ui::Prop what);
  // The widget's size: the model's, exactly.
  virtual void ApplySize();
  virtual void ApplyVisible();
  void ApplyCursor();

  // Runs fn once from the loop, soon (coalesced): for model changes that come from a widget's
  // allocation, which must not change sizes while GTK is allocating.
  void Later(std::function<void()> fn);

  // Paints the control's colour (and, for panels, its caption) under the children.
  static gboolean DrawBackground(GtkWidget* w, cairo_t* cr, gpointer self);

  // A new fixed container for children, visited by Tab in creation order.
  GtkWidget* NewChildArea();

  GtkRenderer& r_;
  ui::Control& c_;
  GtkWidget* outer_ = nullptr;  // the widget placed in the parent (reference held)
  GtkWidget* inner_ = nullptr;  // the fixed container children go in (nullptr: none)
  Alive alive_;
  bool syncing_ = false;  // the model is writing into the widget: its signals are not the user's

 private:
  guint idle_ = 0;
  std::function<void()> later_;
  bool cursor_hooked_ = false;
};

// --- the peers of each family ---

// gtk_containers.cpp
std::unique_ptr<Peer> NewPanelPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewGroupBoxPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewBrowserPeer(GtkRenderer& r, ui::Control& c);
// gtk_buttons.cpp
std::unique_ptr<Peer> NewImagePeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewShapePeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewButtonPeer(GtkRenderer& r, ui::Control& c, bool flat);
std::unique_ptr<Peer> NewCheckBoxPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewLabelPeer(GtkRenderer& r, ui::Control& c);
// gtk_text_fields.cpp
std::unique_ptr<Peer> NewEditPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewMemoPeer(GtkRenderer& r, ui::Control& c);
// gtk_lists.cpp
std::unique_ptr<Peer> NewListBoxPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewGaugePeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewStatusBarPeer(GtkRenderer& r, ui::Control& c);
// gtk_pages.cpp
std::unique_ptr<Peer> NewPageControlPeer(GtkRenderer& r, ui::Control& c);
std::unique_ptr<Peer> NewTabSheetPeer(GtkRenderer& r, ui::Control& c);
// gtk_form.cpp
std::unique_ptr<Peer> NewFormPeer(GtkRenderer& r, ui::Control& c);

}  // namespace platform::gtk
