// The messages of our scripts in the pages, as the engine parses them: a page report and the
// snapshot inside it, whose texts come from whatever the page holds.
#include <memory>

#include "platform/gtk/webkit_snapshot.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void Walk(platform::Document& doc, int depth) {
  FUZZ_CHECK(depth <= 256);
  for (std::size_t i = 0; i < doc.ElementCount(); ++i) {
    doc.TagName(i);
    doc.OuterHtml(i);
  }
  if (doc.ElementCount() > 0) doc.SetOuterHtml(0, "<p>x</p>");
  for (int i = 0; i < doc.FrameCount(); ++i) {
    platform::Document* frame = nullptr;
    if (doc.Frame(i, &frame) == platform::Document::FrameAccess::Ok) {
      FUZZ_CHECK(frame != nullptr);
      Walk(*frame, depth + 1);
    }
  }
}

void ReadSnapshot(const std::string& json) {
  platform::gtk::Snapshot snapshot(std::make_shared<platform::gtk::EngineLink>());
  if (snapshot.Parse(json)) {
    Walk(snapshot, 0);
  } else {
    FUZZ_CHECK(snapshot.ElementCount() == 0 && snapshot.FrameCount() == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string json(fuzz::Bytes(data, size));
  platform::gtk::PageReport report;
  if (platform::gtk::ParsePageReport(json, &report)) ReadSnapshot(report.snapshot);
  ReadSnapshot(json);
  return 0;
}
