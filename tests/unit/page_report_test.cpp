// The messages of our scripts in the pages, as the WebKit engine reads them
// (platform/gtk/webkit_snapshot.cpp, which needs none of GTK). A page can run script in the
// frames our scripts report from, so every number arrives as the page may have made it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gtk/webkit_snapshot.h"

namespace {

using platform::gtk::PageReport;
using platform::gtk::ParsePageReport;
using platform::gtk::Snapshot;

TEST(PageReportTest, AViewNumberNoViewCanHaveIsNoReport) {
  struct Case {
    const char* view;
    bool read;
  } cases[] = {{"3", true},       {"-4", true},     {"7.9", true},    {"1e300", false},
               {"-1e300", false}, {"1e400", false}, {"9.3e18", false}};
  for (const Case& c : cases) {
    PageReport report;
    const std::string json = std::string("[") + c.view + ",\"load\",\"http://a/\",true]";
    EXPECT_EQ(ParsePageReport(json, &report), c.read) << c.view;
    if (c.read) {
      EXPECT_EQ(report.view, std::stol(c.view)) << c.view;
    }
  }
}

TEST(PageReportTest, ASnapshotWithNumbersOutOfRangeReadsWhatIsThere) {
  struct Case {
    const char* json;
    bool read;
    const char* first_html;  // when read
  } cases[] = {
      {R"([7,[0,"HTML INPUT",[1,"<input>"],[]]])", true, ""},
      // Element numbers that name no element are passed over.
      {R"([7,[0,"HTML INPUT",[-1,"x",1e300,"y",1,"<input>"],[]]])", true, ""},
      {R"([7,[0,"HTML",[0,"<html></html>",-5e20,"z"],[]]])", true, "<html></html>"},
      // A generation or a document number out of range is no snapshot.
      {R"([-1,[0,"HTML",[],[]]])", false, nullptr},
      {R"([1e300,[0,"HTML",[],[]]])", false, nullptr},
      {R"([71e308,[0,"HTML",[],[]]])", false, nullptr},
      {R"([7,[1e10,"HTML",[],[]]])", false, nullptr},
      {R"([7,[0,"HTML",[],[[-3e9,"BODY",[],[]]]]])", false, nullptr},
  };
  for (const Case& c : cases) {
    Snapshot snapshot(std::make_shared<platform::gtk::EngineLink>());
    EXPECT_EQ(snapshot.Parse(c.json), c.read) << c.json;
    if (c.read) {
      EXPECT_EQ(snapshot.OuterHtml(0), c.first_html) << c.json;
    } else {
      EXPECT_EQ(snapshot.ElementCount(), 0u) << c.json;
      EXPECT_EQ(snapshot.FrameCount(), 0) << c.json;
    }
  }
}

}  // namespace
