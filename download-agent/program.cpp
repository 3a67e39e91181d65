#include "download-agent/program.h"

#include <unistd.h>

#include "text/sjis.h"

namespace grabbit {

using namespace text::literals;

namespace {

constexpr char kAgent[] = "GrabbitWin";
constexpr char kArchivePath[] = "/Software/Mirabo.lzh";
constexpr char kArchive[] = "Mirabo.lzh";
// The current folder's name is taken into a buffer of this many bytes.
constexpr std::size_t kFolderBuffer = 261;

// The current folder as the system's text; nullopt when it does not fit the buffer.
std::optional<std::string> CurrentFolder() {
  char buffer[kFolderBuffer];
  if (!::getcwd(buffer, sizeof buffer)) return std::nullopt;
  return text::ToSjis(buffer);
}

}  // namespace

GrabbitWin::GrabbitWin(Program& p)
    : ui::Form(p.app, "GrabbitWin"),
      StepTimer(p.platform.scheduler, "StepTimer", 1500, true),
      prog_(p),
      inet_(p.platform.http) {
  SetCaption(kTitle);
  SetIcon(std::string(kProgramIcon));
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetPosition(ui::FormPosition::ScreenCenter);
  SetClientSize(320, 70);
  Progress = ui::Place<ui::Label>(this, "Progress", "処理が開始されました"_sj, {10, 10, 300, 50});
  StepTimer.OnTimer = [this] { Step(); };
}

void GrabbitWin::Step() {
  // The next step's wait begins when this one is over, however long it waits for the network.
  StepTimer.SetEnabled(false);
  switch (state_) {
    case 0:
      return Done("接続開始..."_sj, 1);
    case 1:
      return Done("URLを開いています..."_sj, inet_.Open(kAgent) ? 2 : kFailed);
    case 2:
      return inet_.OpenUrl(text::Hosts::Url(prog_.hosts.update, kArchivePath), [this](bool ok) {
        Done("ダウンロードしています..."_sj, ok ? 3 : kFailed);
      });
    case 3:
      return Done("ファイルに保存しています..."_sj, 4);
    case 4: {
      std::optional<std::string> folder = CurrentFolder();
      if (!folder) return Done(Progress->caption(), kFailed);
      folder_ = *folder;
      return inet_.SaveTo(
          kArchive, [this](bool saved) { Done(Progress->caption(), saved ? kSaved : kFailed); });
    }
    case kSaved:
      // The folder and the file joined by the system's own separator.
      return Done(folder_ + "/" + kArchive + "に保存しました、処理終了。"_sj, kSaved);
    default:
      return Done("失敗しました、処理終了。"_sj, kFailed);
  }
}

void GrabbitWin::Done(const std::string& progress, int next) {
  Progress->SetCaption(progress);
  state_ = next;
  StepTimer.SetEnabled(true);
}

Program::Program(platform::Platform p, text::Hosts h)
    : platform(p), hosts(std::move(h)), app(p.scheduler, p.renderer) {
  app.title = kTitle;
  Window = std::make_unique<GrabbitWin>(*this);
  app.SetMainForm(Window.get());
}

Program::~Program() = default;

void Program::Run() { app.Run(); }

}  // namespace grabbit
