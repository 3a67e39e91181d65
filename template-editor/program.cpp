/*
 * Reads the first page the way atoi would, then builds the program: the dialog is made only when
 * this process acquires the single-instance marker. Run and the destructor both give the marker up
 * through ReleaseMarker, and its flag makes the second call do nothing.
 */
#include "template-editor/program.h"

#include <climits>
#include <stdexcept>

#include "template-editor/EditorDialog.h"
#include "text/sjis.h"
#include "text/teikei.h"

namespace quillet {

using namespace text::literals;

int PageFromParameters(std::string_view parameters) {
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < parameters.size() && blank(parameters[i])) ++i;
  bool negative = false;
  if (i < parameters.size() && (parameters[i] == '+' || parameters[i] == '-')) {
    negative = parameters[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
    value = value * 10 + (parameters[i] - '0');
    // Stopping here keeps the long long from overflowing; any value this large lands on page 0, or
    // on the last page when negative.
    if (value > INT_MAX) break;  // far out of range either way
  }
  if (negative) value = -value;
  // For example, " -3" reads as -3 and opens the last page, and "12abc" reads as 12 and opens page
  // 0.
  if (value < 0) return text::kTeikeiCount - 1;
  if (value >= text::kTeikeiCount) return 0;
  return static_cast<int>(value);
}

Program::Program(platform::Platform p, std::string_view parameters)
    : platform(p), app(p.scheduler, p.renderer) {
  app.title = kTitle;
  if (!platform.single_instance) {
    throw std::invalid_argument("Quillet needs the platform's single-instance service");
  }
  // On Failed or HeldElsewhere, Editor stays null and holds_marker_ stays false, so Run returns at
  // once.
  switch (platform.single_instance->Acquire(kMarkerName)) {
    case platform::SingleInstance::Result::Failed:
      return;
    case platform::SingleInstance::Result::HeldElsewhere:
      platform.dialogs.MessageBox("定型文エディタ for Mirabo は複数起動させることはできません。"_sj,
                                  "二重起動の禁止"_sj);
      return;
    case platform::SingleInstance::Result::Acquired:
      holds_marker_ = true;
      break;
  }
  int page = PageFromParameters(parameters);
  text::TeikeiLoad load = text::LoadTeikeiForEditor();
  if (load.damaged) platform.dialogs.MessageBox(text::TeikeiDamagedMessage(), "確認"_sj);
  Editor = std::make_unique<EditorDialog>(*this, load.entries, page);
  app.SetMainForm(Editor.get());
}

Program::~Program() {
  Editor.reset();
  ReleaseMarker();
}

void Program::Run() {
  if (!Editor) return;
  app.Run();
  // When the loop ends without termination, the destructor releases the marker instead.
  if (app.terminated()) ReleaseMarker();
}

void Program::ReleaseMarker() {
  if (!holds_marker_) return;
  platform.single_instance->Release(kMarkerName);
  holds_marker_ = false;
}

}  // namespace quillet
