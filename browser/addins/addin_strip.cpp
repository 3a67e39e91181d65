#include "browser/addins/addin_strip.h"

#include <algorithm>

#include "browser/addins/addin_file.h"
#include "browser/program.h"
#include "config.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

constexpr const char* kAddInFolder = "AddIn";
constexpr const char* kDefaultIcon = "AddIn\\default.ico";  // a stored path

// Pictures are loaded by the kind their extension names.
bool IsPictureFile(const std::string& path) {
  std::string ext = path.substr(
      path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".ico" || ext == ".bmp" || ext == ".wmf" || ext == ".emf";
}

}  // namespace

AddInStrip::AddInStrip(const Controls& controls, platform::Dialogs& dialogs, platform::Shell& shell,
                       platform::Pointer& pointer)
    : c_(controls), dialogs_(dialogs), shell_(shell), pointer_(pointer) {}

void AddInStrip::Load() {
  // The listing gives file names; the names inside addin.txt are stored paths, which
  // text::LocalPath turns into file names inside their add-in's folder.
  std::optional<std::vector<text::FileName>> names = text::ListFolder(kAddInFolder);
  if (!names) return;
  const text::FileName default_icon = text::LocalPath(kDefaultIcon);
  for (const text::FileName& name : *names) {
    if (static_cast<int>(entries_.size()) >= config::kMaxAddIns) break;
    // Every entry is tried as a folder, "." and ".." too, as the original scan did.
    const text::FileName folder = std::string(kAddInFolder) + "/" + name;
    std::optional<std::string> text = text::ReadHead(folder + "/addin.txt", 1024);
    if (!text) continue;
    const AddInFile file = ParseAddInFile(*text);
    const int k = static_cast<int>(entries_.size());

    text::FileName picture = default_icon;
    if (file.icon) {
      text::FileName icon = text::LocalPath(*file.icon, folder);
      if (text::Exists(icon)) picture = icon;
    }
    if (!text::Exists(picture) || !IsPictureFile(picture)) {
      // The picture cannot be loaded: say so, and the scan ends at this add-in.
      dialogs_.MessageBox(text::ToSjis(picture) + " を読み込めません。"_sj, kTitle);
      return;
    }

    auto* button = c_.addin_panel.Add<ui::Panel>("AddIn" + std::to_string(k));
    button->SetBounds({7, 25 + 25 * k, 20, 20});
    button->SetTag(k);
    auto* image = button->Add<ui::Image>("AddInImage" + std::to_string(k));
    image->SetAlign(ui::Align::Client);
    image->SetCursor(ui::Cursor::HandPoint);
    image->SetTag(k);
    image->OnClick = [this, k] { Click(k); };
    image->OnPictureError = [this, image] { PictureFailed(*image); };
    if (file.hint) {
      image->SetHint(*file.hint);
      image->SetShowHint(true);
    }
    image->SetPicture(picture);
    entries_.push_back({file.path.value_or(""), file.param.value_or("")});
    buttons_.push_back(button);
  }
}

void AddInStrip::Click(int k) {
  if (k < 0 || k >= static_cast<int>(entries_.size())) return;
  const Entry& e = entries_[k];
  // Nothing is checked beforehand and nothing is reported; an empty path starts nothing.
  if (!e.Path.empty()) shell_.Open(text::LocalPath(e.Path), e.Param);
}

void AddInStrip::PictureFailed(ui::Image& image) {
  const text::FileName failed = image.picture();
  const text::FileName default_icon = text::LocalPath(kDefaultIcon);
  // When the default picture cannot be drawn either, the renderer's stand-in stays.
  if (failed != default_icon) image.SetPicture(default_icon);
  if (told_pictures_.insert(failed).second)
    c_.status_bar.SetPanelText(
        0, "アドインのアイコン（"_sj + text::ToSjis(failed) + "）を表示できません。"_sj);
}

void AddInStrip::AutoHide() {
  // While another window (another program, or one of the browser's dialogs) is in front, the
  // strip keeps its state.
  if (!pointer_.IsActive(c_.window)) return;
  platform::Point cursor = pointer_.CursorPos();
  platform::Point origin = pointer_.ClientOrigin(c_.window);
  const int x = cursor.x - origin.x, y = cursor.y - origin.y;
  const int top = c_.main_area.top() + c_.ex_panel.top();
  const int bottom = top + c_.ex_panel.height();
  const int left = c_.main_area.left();
  const bool rows = top < y && y < bottom;
  const bool edge = rows && left < x && x < left + 7;
  const bool open_box = rows && left < x && x < left + 32 && c_.ex_panel.width() == 32;
  const bool open = edge || open_box || !c_.auto_hide.checked();
  c_.ex_panel.SetWidth(open ? 32 : 6);
  c_.addin_panel.SetVisible(open);
}

}  // namespace mirabo
