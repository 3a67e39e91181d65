// The shut-down: the question of the "Windowsを終了する" items, and DoShutDown, run by them and by
// the count-down window.
#include "browser/MainForm.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

void TMain::Windows1Click() {
  platform::Answer a = prog_.platform.dialogs.MessageBox(
      "Windowsを終了して電源を切りますか？"_sj, "Windows終了の確認"_sj, platform::Buttons::YesNo);
  if (a == platform::Answer::Yes) actions().Find("DoShutDown")->Execute();
}

void TMain::DoShutDownExecute() {
  // The shut-down privilege the original enabled first has no counterpart here: the system
  // decides whether the logged-in user may switch the computer off.
  if (prog_.platform.power && !prog_.platform.power->PowerOff())
    prog_.platform.dialogs.MessageBox(
        "電源を切ることができませんでした。システムが受け付けませんでした。"_sj, "Mirabo");
}

}  // namespace mirabo
