// The peers of page controls and their tab sheets: a notebook, and for tabs on several rows a
// row of tabs of our own (a flow box whose tabs are page tabs to assistive technologies).
#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/gtk/gtk_peers.h"

// A tab of the page control's own row of tabs: a flow box child that assistive technologies see
// as a page tab, selected when its page is the one shown.
extern "C" {
typedef struct {
  GtkFlowBoxChild parent;
} MiraboTab;
typedef struct {
  GtkFlowBoxChildClass parent_class;
} MiraboTabClass;
typedef struct {
  GtkContainerAccessible parent;
} MiraboTabAccessible;
typedef struct {
  GtkContainerAccessibleClass parent_class;
} MiraboTabAccessibleClass;
}

G_DEFINE_TYPE(MiraboTabAccessible, mirabo_tab_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)

static AtkStateSet* mirabo_tab_accessible_ref_state_set(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(mirabo_tab_accessible_parent_class)->ref_state_set(object);
  GtkWidget* tab = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  if (tab) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (gtk_flow_box_child_is_selected(GTK_FLOW_BOX_CHILD(tab)))
      atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  return states;
}

static void mirabo_tab_accessible_initialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(mirabo_tab_accessible_parent_class)->initialize(object, data);
  atk_object_set_role(object, ATK_ROLE_PAGE_TAB);
}

static void mirabo_tab_accessible_class_init(MiraboTabAccessibleClass* klass) {
  AtkObjectClass* ac = ATK_OBJECT_CLASS(klass);
  ac->ref_state_set = mirabo_tab_accessible_ref_state_set;
  ac->initialize = mirabo_tab_accessible_initialize;
}

static void mirabo_tab_accessible_init(MiraboTabAccessible*) {}

G_DEFINE_TYPE(MiraboTab, mirabo_tab, GTK_TYPE_FLOW_BOX_CHILD)

static void mirabo_tab_class_init(MiraboTabClass* klass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), mirabo_tab_accessible_get_type());
}

static void mirabo_tab_init(MiraboTab*) {}

namespace platform::gtk {
namespace {

// --- page control and tab sheets ---

class TabSheetPeer;

class PageControlPeer : public Peer {
 public:
  using Peer::Peer;
  GtkWidget* widget() const override { return notebook_; }
  GtkWidget* notebook() const { return notebook_; }
  // The row of tabs of our own, when the tabs go on as many rows as they need; else null.
  GtkWidget* tab_bar() const { return tabs_; }

  void PlaceChild(Peer& child) override;
  void MoveChild(Peer&) override {}  // the notebook places its pages
  void ChildGoing(Peer& child) override {
    pages_.erase(&child.control());
    if (auto it = tab_of_.find(&child.control()); it != tab_of_.end()) {
      GtkWidget* tab = it->second;
      tab_of_.erase(it);
      if (announced_ == tab) announced_ = nullptr;
      Quietly([&] { gtk_widget_destroy(tab); });
    }
    if (gtk_widget_get_parent(child.outer()) != notebook_) return;
    Quietly([&] { gtk_container_remove(GTK_CONTAINER(notebook_), child.outer()); });
  }
  // A sheet shown or hidden: its page and its tab follow.
  void SheetVisible(Peer& sheet, bool on) {
    Quietly([&] {
      gtk_widget_set_visible(sheet.outer(), on);
      if (auto it = tab_of_.find(&sheet.control()); it != tab_of_.end())
        gtk_widget_set_visible(it->second, on);
    });
    SyncActive();
  }

  // Changes to the notebook made on the model's behalf raise no OnChange.
  template <class F>
  void Quietly(F&& f) {
    bool was = syncing_;
    syncing_ = true;
    f();
    syncing_ = was;
  }
  void SyncActive() {
    auto& pc = static_cast<ui::PageControl&>(c_);
    auto it = pages_.find(pc.active_page());
    if (it == pages_.end()) return;
    if (auto tab = tab_of_.find(pc.active_page()); tab != tab_of_.end()) {
      GtkFlowBoxChild* child = GTK_FLOW_BOX_CHILD(tab->second);
      if (!gtk_flow_box_child_is_selected(child))
        Quietly([&] { gtk_flow_box_select_child(GTK_FLOW_BOX(tabs_), child); });
    }
    NotifySelectedTab();
    int idx = gtk_notebook_page_num(GTK_NOTEBOOK(notebook_), it->second);
    if (idx < 0 || gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook_)) == idx) return;
    Quietly([&] { gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), idx); });
  }

 protected:
  void Build() override {
    notebook_ = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook_), TRUE);
    gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook_), FALSE);
    g_signal_connect_after(notebook_, "switch-page", G_CALLBACK(OnSwitchPage), this);
    if (!static_cast<ui::PageControl&>(c_).multi_line()) {
      outer_ = notebook_;
      return;
    }
    // Tabs on as many rows as they need, which a notebook cannot do: a row of tabs of our own
    // above the notebook, which then shows only the pages. It wears the notebook's face for
    // assistive technologies: a page tab list of page tabs, named by their captions.
    outer_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    tabs_ = gtk_flow_box_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(tabs_), "mirabo-tabs");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(tabs_), GTK_SELECTION_SINGLE);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(tabs_), FALSE);
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(tabs_), 1);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(tabs_), 64);
    gtk_flow_box_set_activate_on_single_click(GTK_FLOW_BOX(tabs_), TRUE);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(tabs_), 0);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(tabs_), 0);
    gtk_widget_set_valign(tabs_, GTK_ALIGN_START);
    if (AtkObject* a = gtk_widget_get_accessible(tabs_))
      atk_object_set_role(a, ATK_ROLE_PAGE_TAB_LIST);
    g_signal_connect(tabs_, "selected-children-changed", G_CALLBACK(OnTabChosen), this);
    g_signal_connect(tabs_, "focus", G_CALLBACK(OnTabsFocus), nullptr);
    g_signal_connect(tabs_, "key-press-event", G_CALLBACK(OnTabsKey), this);
    gtk_widget_show(tabs_);
    gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook_), FALSE);
    gtk_widget_show(notebook_);
    gtk_box_pack_start(GTK_BOX(outer_), tabs_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(outer_), notebook_, TRUE, TRUE, 0);
  }
  void Apply(ui::Prop what) override {
    if (what == ui::Prop::ActivePage) SyncActive();
    Peer::Apply(what);
  }

 private:
  // The page picked by the user, from the notebook or the row of tabs.
  void Picked(GtkWidget* page) {
    if (syncing_) return;
    auto& pc = static_cast<ui::PageControl&>(c_);
    for (auto& [control, widget] : pages_) {
      if (widget != page) continue;
      auto* sheet = static_cast<ui::TabSheet*>(control);
      if (pc.active_page() == sheet) return;
      // The model's OnChange may pick another page (or close this one): the widgets follow.
      if (StillAlive(alive_, [&] { pc.UserSelect(sheet); })) SyncActive();
      return;
    }
  }
  static void OnSwitchPage(GtkNotebook*, GtkWidget* page, guint, gpointer self) {
    static_cast<PageControlPeer*>(self)->Picked(page);
  }
  static void OnTabChosen(GtkFlowBox* tabs, gpointer self) {
    auto* p = static_cast<PageControlPeer*>(self);
    if (p->syncing_) return;
    GList* chosen = gtk_flow_box_get_selected_children(tabs);
    GtkWidget* tab = chosen ? GTK_WIDGET(chosen->data) : nullptr;
    g_list_free(chosen);
    for (auto& [control, widget] : p->tab_of_)
      if (widget == tab) {
        p->Picked(p->pages_[control]);
        return;
      }
  }
  // Left and right move to the tab before or after, across the rows, as on a notebook's tabs
  // (up and down move between the rows).
  static gboolean OnTabsKey(GtkWidget*, GdkEventKey* ev, gpointer self) {
    const bool left = ev->keyval == GDK_KEY_Left || ev->keyval == GDK_KEY_KP_Left;
    const bool right = ev->keyval == GDK_KEY_Right || ev->keyval == GDK_KEY_KP_Right;
    if (!left && !right) return FALSE;
    auto* p = static_cast<PageControlPeer*>(self);
    auto& pc = static_cast<ui::PageControl&>(p->c_);
    if (!StillAlive(p->alive_, [&] { pc.SelectNextPage(right); })) return TRUE;
    p->SyncActive();
    if (auto it = p->tab_of_.find(pc.active_page()); it != p->tab_of_.end())
      gtk_widget_grab_focus(it->second);
    return TRUE;
  }
  // The row of tabs is one stop for Tab, entered at the chosen tab.
  static gboolean OnTabsFocus(GtkWidget* tabs, GtkDirectionType direction, gpointer) {
    GList* chosen = gtk_flow_box_get_selected_children(GTK_FLOW_BOX(tabs));
    GtkWidget* tab = chosen ? GTK_WIDGET(chosen->data) : nullptr;
    g_list_free(chosen);
    return FocusAsOneStop(tabs, direction, tab);
  }

  // Tells assistive technologies which tab is selected when that changed.
  void NotifySelectedTab() {
    GtkWidget* now = nullptr;
    for (auto& [control, tab] : tab_of_)
      if (gtk_flow_box_child_is_selected(GTK_FLOW_BOX_CHILD(tab))) now = tab;
    if (now == announced_) return;
    for (auto& [control, tab] : tab_of_)
      if (tab == announced_ || tab == now)
        atk_object_notify_state_change(gtk_widget_get_accessible(tab), ATK_STATE_SELECTED,
                                       tab == now);
    announced_ = now;
  }

  GtkWidget* notebook_ = nullptr;
  GtkWidget* tabs_ = nullptr;
  GtkWidget* announced_ = nullptr;             // the tab last told to be selected
  std::map<ui::Control*, GtkWidget*> pages_;   // sheet -> its page
  std::map<ui::Control*, GtkWidget*> tab_of_;  // sheet -> its tab in the row of tabs
};

class TabSheetPeer : public Peer {
 public:
  using Peer::Peer;
  ~TabSheetPeer() override { g_object_unref(label_); }
  GtkWidget* tab_label() const { return label_; }
  // The tab of the page control's own row of tabs that shows this sheet's caption.
  void SetTab(GtkWidget* tab) {
    tab_ = tab;
    SetAccessibleName(tab_, gtk_label_get_text(GTK_LABEL(label_)));
  }

 protected:
  void Build() override {
    outer_ = inner_ = NewChildArea();
    label_ = gtk_label_new(nullptr);
    g_object_ref_sink(label_);
    gtk_widget_show(label_);
    g_signal_connect(outer_, "size-allocate", G_CALLBACK(OnAllocate), this);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Caption: {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), MnemonicText(c_.caption()).c_str());
        std::string name = gtk_label_get_text(GTK_LABEL(label_));
        SetAccessibleName(outer_, name);
        SetAccessibleName(label_, name);
        if (tab_) SetAccessibleName(tab_, name);
        return;
      }
      case ui::Prop::Font:
        SetWidgetCss(label_, FontCss(c_.font()));
        return;
      case ui::Prop::Bounds:
        // The notebook gives the page its size; the children follow the model's layout.
        SetNaturalSize(outer_, std::max(c_.width(), 0), std::max(c_.height(), 0));
        return;
      case ui::Prop::Visible: {
        auto* pc = dynamic_cast<PageControlPeer*>(ParentPeer());
        if (!pc) {
          gtk_widget_set_visible(outer_, c_.visible());
          return;
        }
        pc->SheetVisible(*this, c_.visible());
        return;
      }
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  // The page's real place in the notebook goes back into the model, so what the sheet holds
  // fills what is shown.
  static void OnAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
    auto* p = static_cast<TabSheetPeer*>(self);
    auto* pc = dynamic_cast<PageControlPeer*>(p->ParentPeer());
    if (!pc) return;
    // Neither the page nor the page control has a window of its own: one origin.
    GtkAllocation nb;
    gtk_widget_get_allocation(pc->outer(), &nb);
    ui::Rect r{a->x - nb.x, a->y - nb.y, a->width, a->height};
    if (r == p->reported_ || r == p->c_.bounds()) return;
    p->reported_ = r;
    p->Later([p, r] { p->c_.SetBounds(r); });
  }

  GtkWidget* label_ = nullptr;
  GtkWidget* tab_ = nullptr;  // owned by the row of tabs
  ui::Rect reported_{-1, -1, -1, -1};
};

void PageControlPeer::PlaceChild(Peer& child) {
  auto* sheet = dynamic_cast<TabSheetPeer*>(&child);
  if (!sheet || gtk_widget_get_parent(child.outer()) == notebook_) return;
  auto& pc = static_cast<ui::PageControl&>(c_);
  int index = pc.IndexOf(static_cast<ui::TabSheet*>(&child.control()));
  // Pages go in model order: count the pages before this one that the notebook already has.
  int pos = 0;
  for (int i = 0; i < index; ++i)
    if (pages_.count(pc.Page(i))) ++pos;
  RemoveFromParent(child.outer());
  pages_[&child.control()] = child.outer();
  Quietly([&] {
    if (tabs_) {
      GtkWidget* tab = GTK_WIDGET(g_object_new(mirabo_tab_get_type(), nullptr));
      gtk_container_add(GTK_CONTAINER(tab), sheet->tab_label());
      gtk_flow_box_insert(GTK_FLOW_BOX(tabs_), tab, pos);
      gtk_widget_set_visible(tab, child.control().visible());
      tab_of_[&child.control()] = tab;
      sheet->SetTab(tab);
      gtk_notebook_insert_page(GTK_NOTEBOOK(notebook_), child.outer(), nullptr, pos);
    } else {
      gtk_notebook_insert_page(GTK_NOTEBOOK(notebook_), child.outer(), sheet->tab_label(), pos);
    }
    gtk_widget_set_visible(child.outer(), child.control().visible());
  });
  SyncActive();
}

}  // namespace

std::unique_ptr<Peer> NewPageControlPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<PageControlPeer>(r, c);
}

std::unique_ptr<Peer> NewTabSheetPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<TabSheetPeer>(r, c);
}

GtkWidget* GtkRenderer::TabLabelOf(const ui::TabSheet& sheet) {
  auto* p = dynamic_cast<TabSheetPeer*>(sheet.peer());
  return p ? p->tab_label() : nullptr;
}

GtkWidget* GtkRenderer::TabBarOf(const ui::PageControl& pages) {
  auto* p = dynamic_cast<PageControlPeer*>(pages.peer());
  return p ? p->tab_bar() : nullptr;
}

}  // namespace platform::gtk
