// The look of the renderer's widgets: the shared CSS, each widget's own style, the model's fonts
// as the IPA fonts, names and accessible names.
#include <algorithm>

#include "platform/gtk/gtk_peers.h"
#include "text/sjis.h"

namespace platform::gtk {

using text::ToUtf8;

// The compact metrics of the original controls, so captions fit the sizes the forms give them.
const char kRendererCss[] = R"css(
button.mirabo { min-height: 0; min-width: 0; padding: 0 2px; }
checkbutton.mirabo { min-height: 0; padding: 0; }
checkbutton.mirabo check { min-height: 11px; min-width: 11px; margin: 0 3px 0 0; }
entry.mirabo { min-height: 0; padding: 0 3px; }
notebook.mirabo > header.top { padding: 0; }
notebook.mirabo > header.top > tabs { margin: 0; }
notebook.mirabo > header.top > tabs > tab { min-height: 18px; padding: 3px 8px 2px 8px; }
notebook.mirabo > header > tabs > arrow { min-height: 0; min-width: 14px; padding: 0; }
flowbox.mirabo-tabs { padding: 2px 2px 0 2px; border-bottom: 1px solid #a0a0a0; }
flowbox.mirabo-tabs > flowboxchild { padding: 2px 8px 1px 8px; margin: 0 1px 1px 0;
  border: 1px solid #a0a0a0; border-bottom: none; border-radius: 3px 3px 0 0;
  background-color: #e4e4e4; color: #000000; }
flowbox.mirabo-tabs > flowboxchild:selected { background-color: #ffffff; color: #000000; }
label.mirabo-panel { padding: 0 4px; border-right: 1px solid #a0a0a0; }
menubar.mirabo { padding: 0; }
menubar.mirabo > menuitem { min-height: 0; padding: 2px 6px; }
)css";

std::string Utf8(const std::string& sjis) { return ToUtf8(sjis); }

// A caption with the original's accelerator marks ("&F", "&&") as a GTK mnemonic text.
std::string MnemonicText(const std::string& sjis) {
  // Converting first lets the scan work on UTF-8 bytes; '&' and '_' are ASCII and never occur
  // inside a multi-byte UTF-8 character, so a byte-wise walk cannot split one.
  std::string s = ToUtf8(sjis), out;
  out.reserve(s.size() + 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '&') {
      // A doubled '&' is a literal ampersand: one is written and the second skipped, so "&&Save"
      // gives "&Save".
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (i + 1 < s.size()) {
        out += '_';
      }
    } else if (ch == '_') {
      // A literal underscore is doubled so GTK shows it rather than taking it as a mnemonic: "a_b"
      // gives "a__b".
      out += "__";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string CssColor(const ui::Color& c) {
  return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

namespace {

int FontPixels(int height) {
  // Negative: the character height in pixels. Positive: the cell height, of which the
  // character takes about five sixths.
  if (height < 0) return -height;
  // Rounded to the nearest pixel: a cell height of 12 gives (60 + 3) / 6 = 10 pixels, while -12
  // gives 12.
  return (height * 5 + 3) / 6;
}

}  // namespace

std::string FontCss(const ui::Font& f) {
  std::string css;
  std::string family = GtkRenderer::FontFamily(f.name);
  // The family goes inside a quoted CSS string, so quotes, backslashes and newlines, which could
  // end the string or the declaration early, are dropped.
  family.erase(std::remove_if(family.begin(), family.end(),
                              [](char c) { return c == '"' || c == '\\' || c == '\n'; }),
               family.end());
  if (!family.empty()) css += "font-family: \"" + family + "\";";
  if (f.height != 0) css += "font-size: " + std::to_string(FontPixels(f.height)) + "px;";
  // The weight is always written, so a control that stops being bold gets normal weight back when
  // its CSS is replaced.
  css += f.bold ? "font-weight: bold;" : "font-weight: normal;";
  css += "color: " + CssColor(f.color) + ";";
  return css;
}

void SetWidgetCss(GtkWidget* w, const std::string& declarations, const std::string& extra_rules) {
  // The rule's selector is the widget's own CSS node name (entry, textview), or '*' when the class
  // has none.
  const char* node = gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(w));
  const std::string selector = node ? node : "*";
  std::string css = selector + " {" + declarations + "}" + selector +
                    ":disabled { color: rgb(150,150,150); }" + extra_rules;
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  // The last provider is kept on the widget under a data key and removed first, so repeated calls
  // replace the style rather than stack providers.
  if (auto* old = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(w), "mirabo-css")))
    gtk_style_context_remove_provider(ctx, GTK_STYLE_PROVIDER(old));
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  // One above application priority, so these per-widget rules win over providers added at
  // application priority.
  gtk_style_context_add_provider(ctx, GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // The widget holds the provider's only reference from here: it is dropped when the key is
  // replaced or the widget is finalized.
  g_object_set_data_full(G_OBJECT(w), "mirabo-css", p, g_object_unref);
}

void SetAccessibleName(GtkWidget* w, const std::string& utf8) {
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, utf8.c_str());
}

void Name(GtkWidget* w, const std::string& name) {
  gtk_widget_set_name(w, name.c_str());
  // The mirabo class is what every selector in kRendererCss matches, so each named widget gets the
  // compact metrics.
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "mirabo");
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_accessible_id(a, name.c_str());
}

void PaintColor(GtkWidget* w, cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  cairo_fill(cr);
}

PangoFontDescription* PangoFont(const ui::Font& f) {
  PangoFontDescription* d = pango_font_description_new();
  std::string family = GtkRenderer::FontFamily(f.name);
  if (!family.empty()) pango_font_description_set_family(d, family.c_str());
  // With no height, -12 (characters of 12 pixels) is used; the size is absolute, in Pango units,
  // matching the px sizes of FontCss.
  pango_font_description_set_absolute_size(d, FontPixels(f.height ? f.height : -12) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return d;
}

int GtkRenderer::TextWidth(const ui::Font& font, const std::string& text) {
  // A context from the default font map needs no widget, so text can be measured before any
  // control exists; each object made here is freed before returning.
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = PangoFont(font);
  pango_layout_set_font_description(layout, description);
  const std::string utf8 = Utf8(text);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  pango_font_description_free(description);
  g_object_unref(layout);
  g_object_unref(context);
  return width;
}

std::string GtkRenderer::FontFamily(const std::string& sjis_name) {
  struct Stand {
    const char* original;
    const char* stand_in;
  };
  // The original's Japanese fonts and the IPA fonts drawn in their place (fonts-ipafont).
  static const Stand kStandIns[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
      {"MS PGothic", "IPAPGothic"},       {"MS Gothic", "IPAGothic"},
  };
  // The table holds UTF-8 literals, so the name is compared after conversion; a name not listed is
  // returned as its UTF-8 form.
  std::string utf8 = ToUtf8(sjis_name);
  for (const Stand& s : kStandIns)
    if (utf8 == s.original) return s.stand_in;
  return utf8;
}

}  // namespace platform::gtk
