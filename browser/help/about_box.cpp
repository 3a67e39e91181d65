// The about box: its controls at their designed places, the logo and the copyright line.
#include <algorithm>
#include <string>

#include "browser/AboutForm.h"
#include "browser/program.h"
#include "config.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;
using ui::Place;

namespace {

// The version text the box was designed with; the version check sets the running release's.
constexpr char kDesignedVersion[] = "Version2.0";
constexpr char kCopyright[] = "Copyright (C) 2026 Mirabo Project";

}  // namespace

TAboutBox::TAboutBox(Program& p)
    : ui::Form(p.app, "AboutBox"),
      Timer1(p.platform.scheduler, "Timer1", config::kAboutTimerInterval, false) {
  SetCaption("バージョン情報"_sj);
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetStayOnTop(true);
  SetPosition(ui::FormPosition::ScreenCenter);
  SetClientSize(339, 147);
  SetFont({"ＭＳ Ｐゴシック"_sj, -12, false, {0, 0, 0}});

  Panel1 = Add<ui::Panel>("Panel1");
  Panel1->SetBounds({8, 8, 321, 97});
  Panel1->SetBevels(ui::Bevel::Lowered, ui::Bevel::Raised);

  ProgramIcon = Panel1->Add<ui::Image>("ProgramIcon");
  ProgramIcon->SetBounds({8, 8, 234, 60});
  ProgramIcon->SetPictureBytes(std::string(kProgramLogo));

  // The labels are as wide as their text, as auto-sized labels are.
  auto label = [&](const char* name, const std::string& caption, int left, int top) {
    return Place<ui::Label>(Panel1, name, caption,
                            {left, top, p.app.TextWidth(font(), caption), 12});
  };
  ProductName = label("ProductName", "Ｍｉｒａｂｏ"_sj, 248, 16);
  Version = label("Version", kDesignedVersion, 248, 48);
  // Wide enough for the version check's longer text, up to the panel's bevels.
  Version->SetWidth(std::max(Version->width(), Panel1->width() - Version->left() - 2));
  Copyright = label("Copyright", kCopyright, 8, 72);

  OKButton = Place<ui::Button>(this, "OKButton", "OK", {127, 116, 75, 25});
  OKButton->SetDefault(true);
  OKButton->OnClick = [this] { OKButtonClick(); };
}

}  // namespace mirabo
