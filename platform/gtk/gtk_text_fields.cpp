// The peers of text controls: one-line edits and memos, whose lengths count Shift-JIS bytes, and
// the tracking of an input method's composition in them.
#include <cstring>
#include <string>

#include "platform/gtk/gtk_peers.h"
#include "platform/gtk/webkit_engine.h"
#include "text/sjis.h"

namespace platform::gtk {
namespace {

using text::ToSjis;

// --- edits ---

// The Shift-JIS byte length of UTF-8 text, as the model measures it.
std::size_t SjisLength(const std::string& utf8) { return ToSjis(utf8).size(); }

// The peer of a one-line ui::Edit: a GtkEntry kept in step with the model's Shift-JIS text both
// ways, syncing_ marking the peer's own writes so they are not sent back.
class EditPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  ui::Edit& edit() { return static_cast<ui::Edit&>(c_); }

  void Build() override {
    outer_ = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(outer_), TRUE);
    // A width of one character lets the size the form gives decide the entry's width rather than
    // its text.
    gtk_entry_set_width_chars(GTK_ENTRY(outer_), 1);
    g_signal_connect(outer_, "changed", G_CALLBACK(OnChanged), this);
    g_signal_connect(outer_, "insert-text", G_CALLBACK(OnInsertText), this);
    g_signal_connect(outer_, "activate", G_CALLBACK(OnActivate), this);
    g_signal_connect(outer_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    WatchComposition(outer_);
  }
  void Apply(ui::Prop what) override {
    GtkEntry* e = GTK_ENTRY(outer_);
    switch (what) {
      case ui::Prop::Caption:
        // The entry is rewritten only when its text, in Shift-JIS, differs from the model's.
        if (ToSjis(gtk_entry_get_text(e)) != edit().text()) {
          // While syncing_ is set, OnChanged and OnInsertText let the text through: the model is
          // not told again and the length limit is not applied.
          syncing_ = true;
          gtk_entry_set_text(e, Utf8(edit().text()).c_str());
          syncing_ = false;
        }
        break;
      case ui::Prop::PasswordChar: {
        char pc = edit().password_char();
        gtk_entry_set_visibility(e, pc == 0);
        // Only an ASCII password character is shown as it is; a byte of 0x80 or above may belong
        // to a two-byte character, so '*' is shown instead.
        if (pc) gtk_entry_set_invisible_char(e, static_cast<unsigned char>(pc) < 0x80 ? pc : '*');
        break;
      }
      case ui::Prop::ReadOnly:
        gtk_editable_set_editable(GTK_EDITABLE(e), !edit().read_only());
        break;
      case ui::Prop::Style:
        gtk_entry_set_has_frame(e, edit().border());
        break;
      case ui::Prop::Font:
      case ui::Prop::Color: {
        std::string css = FontCss(c_.font());
        // A colour equal to ui::Color{} leaves the theme's background; any other also removes the
        // background image so the colour shows.
        if (!(c_.color() == ui::Color{}))
          css += "background-color: " + CssColor(c_.color()) + "; background-image: none;";
        SetWidgetCss(outer_, css);
        break;
      }
      case ui::Prop::Hint:
        // An empty hint leaves the accessible name as it was.
        if (!c_.hint().empty()) SetAccessibleName(outer_, Utf8(c_.hint()));
        break;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  static void OnChanged(GtkEditable* e, gpointer self) {
    auto* p = static_cast<EditPeer*>(self);
    if (p->syncing_) return;
    std::string typed = ToSjis(gtk_entry_get_text(GTK_ENTRY(e)));
    // SetText runs the model's handlers; when StillAlive reports false afterwards, the handler
    // returns without touching p again.
    if (!StillAlive(p->alive_, [&] { p->edit().SetText(typed); })) return;
    // The model may keep less than was typed (its length limit): show what it kept.
    if (p->edit().text() != typed) p->Later([p] { p->Apply(ui::Prop::Caption); });
  }
  // The length limit counts Shift-JIS bytes, as the original's did: only what fits goes in.
  static void OnInsertText(GtkEditable* e, gchar* text, gint length, gint* position,
                           gpointer self) {
    auto* p = static_cast<EditPeer*>(self);
    int max = p->edit().max_length();
    // A limit of zero or less means no limit.
    if (p->syncing_ || max <= 0) return;
    std::string current = gtk_entry_get_text(GTK_ENTRY(e));
    std::size_t used = SjisLength(current);
    // What the limit leaves, never below zero: with a limit of 10 and 8 bytes used, room is 2.
    std::size_t room = used >= static_cast<std::size_t>(max) ? 0 : max - used;
    // A negative length means the text ends at its NUL.
    std::string in(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    std::string fits;
    std::size_t bytes = 0;
    // Whole characters are taken in order until the next would overflow: with room 2, "aあb" keeps
    // "a" (1 byte) and stops at "あ" (2 more bytes make 3), so "b" is left out as well.
    for (const char* c = in.c_str(); *c;) {
      const char* next = g_utf8_next_char(c);
      std::string ch(c, next - c);
      std::size_t n = SjisLength(ch);
      if (bytes + n > room) break;
      bytes += n;
      fits += ch;
      c = next;
    }
    // All of it fits: the default handler inserts it unchanged.
    if (fits.size() == in.size()) return;
    // The part that fits is inserted with this handler blocked, so it is not cut a second time;
    // stopping the emission keeps the whole text out, and position moves past what went in.
    g_signal_handlers_block_by_func(e, reinterpret_cast<gpointer>(OnInsertText), self);
    if (!fits.empty()) gtk_editable_insert_text(e, fits.c_str(), -1, position);
    g_signal_handlers_unblock_by_func(e, reinterpret_cast<gpointer>(OnInsertText), self);
    g_signal_stop_emission_by_name(e, "insert-text");
  }
  static void OnActivate(GtkEntry*, gpointer self) {
    auto* p = static_cast<EditPeer*>(self);
    // Enter hands over to the form's PressDefault; a control on no form does nothing.
    if (ui::Form* f = p->c_.form()) f->PressDefault();
  }
  // Leaving the field for another control of the window; the window losing the focus is not
  // leaving the field.
  static gboolean OnFocusOut(GtkWidget* w, GdkEvent*, gpointer self) {
    auto* p = static_cast<EditPeer*>(self);
    GtkWidget* top = gtk_widget_get_toplevel(w);
    // Returning FALSE in both cases lets GTK's own focus-out handling run.
    if (GTK_IS_WINDOW(top) && !gtk_window_is_active(GTK_WINDOW(top))) return FALSE;
    if (p->c_.OnExit) p->c_.OnExit();
    return FALSE;
  }
};

// --- memos ---

std::string CrLfToLf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

std::string LfToCrLf(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 16);
  for (char ch : s) {
    // Each LF gets a CR before it: "a\nb" gives "a\r\nb".
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// The peer of a multi-line ui::Edit: a GtkTextView in a scrolled window, whose buffer holds LF
// line ends while the model holds CR LF, converted at each crossing.
class MemoPeer : public Peer {
 public:
  using Peer::Peer;
  // The inner view is the peer's widget; outer_ is the scrolled window placed on the form.
  GtkWidget* widget() const override { return view_; }

 protected:
  ui::Edit& edit() { return static_cast<ui::Edit&>(c_); }

  void Build() override {
    outer_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer_), GTK_SHADOW_IN);
    view_ = gtk_text_view_new();
    // Wraps between words, and inside a word only when the word alone is wider than the line.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_WORD_CHAR);
    // As in a Windows dialog: Tab moves the focus on, Ctrl+I types a tab character.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view_), FALSE);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    WatchComposition(view_);
    gtk_widget_show(view_);
    gtk_container_add(GTK_CONTAINER(outer_), view_);
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
    // The text's changes are signalled by the buffer, not by the view.
    g_signal_connect(buf, "changed", G_CALLBACK(OnChanged), this);
    g_signal_connect(view_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
  }
  void Apply(ui::Prop what) override {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
    switch (what) {
      case ui::Prop::Caption:
        // The buffer is turned into the model's form before comparing, so an unchanged text is not
        // set again.
        if (LfToCrLf(ToSjis(BufferText(buf))) != edit().text()) {
          syncing_ = true;
          gtk_text_buffer_set_text(buf, Utf8(CrLfToLf(edit().text())).c_str(), -1);
          syncing_ = false;
        }
        break;
      case ui::Prop::ReadOnly:
        // A read-only memo still shows its caret when it has the focus, as a Windows edit does,
        // so the member sees where Tab has gone.
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), !edit().read_only());
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view_), TRUE);
        break;
      case ui::Prop::Style:
        // Without its frame a memo is plain text on its colour, as a label would be, and shows
        // no scroll bars.
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer_),
                                            edit().border() ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
        // Without a frame the horizontal bar never shows, and the vertical policy is EXTERNAL: the
        // view still scrolls but no bar is drawn.
        gtk_scrolled_window_set_policy(
            GTK_SCROLLED_WINDOW(outer_), edit().border() ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
            edit().border() ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
        // Colour is applied again because the transparent background below depends on the border.
        Apply(ui::Prop::Color);
        break;
      case ui::Prop::Font:
      case ui::Prop::Color: {
        std::string rules;
        // A colour of its own paints the text node; with none and no frame, view and text are made
        // transparent so the parent shows through.
        if (!(c_.color() == ui::Color{}))
          rules = " textview text { background-color: " + CssColor(c_.color()) + "; }";
        else if (!edit().border())
          rules = " textview, textview text { background-color: transparent; }";
        SetWidgetCss(view_, FontCss(c_.font()), rules);
        break;
      }
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  static std::string BufferText(GtkTextBuffer* buf) {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buf, &a, &b);
    // FALSE leaves hidden text out; the string is GLib's and is freed once copied.
    gchar* t = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
    std::string s = t ? t : "";
    g_free(t);
    return s;
  }
  static void OnChanged(GtkTextBuffer* buf, gpointer self) {
    auto* p = static_cast<MemoPeer*>(self);
    if (p->syncing_) return;
    // The model always receives CR LF line ends.
    std::string typed = LfToCrLf(ToSjis(BufferText(buf)));
    p->edit().SetText(typed);
  }
  static gboolean OnKeyPress(GtkWidget* w, GdkEventKey* ev, gpointer) {
    // Control must be held without Alt; Shift is not checked, which is why the capital keyval
    // counts too.
    bool ctrl_i = (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == GDK_CONTROL_MASK &&
                  (ev->keyval == GDK_KEY_i || ev->keyval == GDK_KEY_I);
    if (!ctrl_i) return FALSE;
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
    gboolean editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(w));
    // One user action, so undo takes the selection's replacement by the tab as one step; passing
    // the view's editable flag makes both calls change nothing in a read-only memo.
    gtk_text_buffer_begin_user_action(buf);
    gtk_text_buffer_delete_selection(buf, TRUE, editable);
    gtk_text_buffer_insert_interactive_at_cursor(buf, "\t", 1, editable);
    gtk_text_buffer_end_user_action(buf);
    // TRUE ends the key's handling here.
    return TRUE;
  }
  static gboolean OnFocusOut(GtkWidget* w, GdkEvent*, gpointer self) {
    auto* p = static_cast<MemoPeer*>(self);
    GtkWidget* top = gtk_widget_get_toplevel(w);
    // As in the one-line edit: only leaving for another control of the active window calls OnExit.
    if (GTK_IS_WINDOW(top) && !gtk_window_is_active(GTK_WINDOW(top))) return FALSE;
    if (p->c_.OnExit) p->c_.OnExit();
    return FALSE;
  }
  GtkWidget* view_ = nullptr;
};

}  // namespace

std::unique_ptr<Peer> NewEditPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<EditPeer>(r, c);
}

std::unique_ptr<Peer> NewMemoPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<MemoPeer>(r, c);
}

// An entry or a text view tells of its input method's composition as it changes, and the form's
// key handler asks the focused widget whether one is in progress.
constexpr char kComposing[] = "mirabo-composing";

void WatchComposition(GtkWidget* field) {
  g_signal_connect(
      field, "preedit-changed", G_CALLBACK(+[](GtkWidget* w, gchar* preedit, gpointer) {
        // The flag lives on the widget as object data: 1 while the preedit string is not empty, 0
        // once it is cleared or committed.
        g_object_set_data(G_OBJECT(w), kComposing, GINT_TO_POINTER(preedit && *preedit ? 1 : 0));
      }),
      nullptr);
}

bool Composing(GtkWidget* w) {
  // A null widget is never composing; otherwise the widget's own flag, or else PageComposing's
  // answer for it, decides.
  return w && (g_object_get_data(G_OBJECT(w), kComposing) || PageComposing(w));
}

}  // namespace platform::gtk
