#include "browser/program.h"

#include "browser/AboutForm.h"
#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/OnlStatForm.h"
#include "browser/PowerOffForm.h"
#include "browser/VisitForm.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

Program::Program(platform::Platform p, text::Hosts h)
    : platform(p), hosts(std::move(h)), app(p.scheduler, p.renderer) {
  app.title = kTitle;
  app.help_file = "Mirabo公式ガイドブック.hlp"_sj;
  Main = std::make_unique<TMain>(*this);
  app.SetMainForm(Main.get());
  AboutBox = std::make_unique<TAboutBox>(*this);
  Login = std::make_unique<TLogin>(*this);
  Visit = std::make_unique<TVisit>(*this);
  OnlStat = std::make_unique<TOnlStat>(*this);
  PowerOff = std::make_unique<TPowerOff>(*this);
}

Program::~Program() {
  // The help viewer's window goes with the program that asked for it.
  if (platform.help) platform.help->Quit();
  // The main window's timers and browsers go before the forms they reach.
  PowerOff.reset();
  OnlStat.reset();
  Visit.reset();
  Main.reset();
  Login.reset();
  AboutBox.reset();
}

void Program::Run() { app.Run(); }

}  // namespace mirabo
