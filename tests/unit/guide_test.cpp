// The guide book: opened at a topic from the program with the hourglass and then the arrow as
// the application's cursor, where a help file's pages are, and the pages Mirabo ships.
#include "browser/help/guide.h"

#include <filesystem>
#include <regex>
#include <set>

#include "browser/OnlStatForm.h"
#include "platform/help_book.h"
#include "tests/support/folders.h"
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGuideFolder = testing_support::SourceRoot() / "assets" / "Mirabo公式ガイドブック";

using GuideTest = ProgramTest;

TEST_F(GuideTest, TheOnlineStatusDialogsGuideButtonAsksForTopic64WithTheHourglassThenTheArrow) {
  Start();
  std::vector<ui::Cursor> while_asked;
  fp.help.during = [&] { while_asked.push_back(program->app.cursor()); };
  ASSERT_EQ(program->app.cursor(), ui::Cursor::Default);

  program->OnlStat->Button2->Click();

  // The application's help file, as the file name it stands for beside the program.
  EXPECT_EQ(fp.help.shown,
            (std::vector<fake::HelpViewer::Request>{{"Mirabo公式ガイドブック.hlp", 64}}));
  EXPECT_EQ(while_asked, std::vector<ui::Cursor>{ui::Cursor::HourGlass});
  EXPECT_EQ(program->app.cursor(), ui::Cursor::Arrow) << "set, not handed back to the controls";
  EXPECT_EQ(fp.dialogs.shown.size(), 0u) << "a missing guide book is the viewer's to report";
}

TEST_F(GuideTest, AProgramWithoutAHelpViewerGoesOnWithTheArrow) {
  platform::Platform p = fp.get();
  p.help = nullptr;
  program = std::make_unique<Program>(p, TestHosts());
  OpenGuide(*program, kGuideStart);
  EXPECT_EQ(program->app.cursor(), ui::Cursor::Arrow);
  EXPECT_TRUE(fp.help.shown.empty());
}

TEST(HelpBookTest, AHelpFileIsAFolderOfPagesNamedByContextNumber) {
  struct Case {
    std::string help_file;
    int context;
    std::string folder, page;
  } cases[] = {
      {"Mirabo公式ガイドブック.hlp", 64, "Mirabo公式ガイドブック",
       "Mirabo公式ガイドブック/64.html"},
      {"help/Book.HLP", 1, "help/Book", "help/Book/1.html"},  // any case, in a folder
      {"Book", 63, "Book", "Book/63.html"},                   // no ending: the name itself
      {".hlp", 2, ".hlp", ".hlp/2.html"},                     // an ending alone is a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help_file);
    EXPECT_EQ(platform::HelpFolder(c.help_file), c.folder);
    EXPECT_EQ(platform::HelpTopicPage(c.help_file, c.context), c.page);
  }
}

// What a page refers to: its links (<a href>) and what it loads (pictures, its style sheet).
struct Reference {
  bool link;
  std::string target;
};
std::vector<Reference> References(const std::string& page) {
  static const std::regex ref(R"re(<(\w+)[^>]*?\b(?:href|src)="([^"]*)")re");
  std::vector<Reference> out;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), ref); it != std::sregex_iterator();
       ++it)
    out.push_back({(*it)[1] == "a", (*it)[2]});
  return out;
}

TEST(GuideBookTest, EveryTopicTheProgramOpensIsThereAndEveryPageIsReachedFromTheStart) {
  for (int topic : {kGuideStart, kGuideVisitList, kGuideOnlineStatus})
    EXPECT_TRUE(fs::is_regular_file(kGuideFolder / (std::to_string(topic) + ".html"))) << topic;

  std::set<std::string> pages;
  for (const auto& entry : fs::directory_iterator(kGuideFolder))
    if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
  ASSERT_FALSE(pages.empty());

  // Every reference within the folder names a file that is there; a page follows its links to
  // every other page, starting at the start.
  std::set<std::string> reached = {"1.html"};
  std::vector<std::string> todo = {"1.html"};
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    std::optional<std::string> page = text::ReadAll((kGuideFolder / name).string());
    ASSERT_TRUE(page) << name;
    EXPECT_NE(page->find("<meta charset=\"utf-8\">"), std::string::npos) << name;
    EXPECT_NE(page->find("href=\"1.html\""), std::string::npos) << name << " leads to the start";
    for (auto [link, target] : References(*page)) {
      SCOPED_TRACE(name + " -> " + target);
      if (target.find(':') != std::string::npos) {
        // A link out opens in the desktop's browser; what a page shows is all in the folder.
        EXPECT_TRUE(link) << "the guide book shows without a network";
        continue;
      }
      target = target.substr(0, target.find('#'));
      if (target.empty()) continue;
      ASSERT_EQ(target.find('/'), std::string::npos) << "everything lies in the folder";
      EXPECT_TRUE(fs::is_regular_file(kGuideFolder / target));
      if (pages.count(target) && reached.insert(target).second) todo.push_back(target);
    }
  }
  EXPECT_EQ(reached, pages);
}

}  // namespace
}  // namespace mirabo::testing
