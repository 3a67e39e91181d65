// Grabbit on the fake platform: its window, its steps by virtual time, and the archive it leaves
// in the working folder, whole or not at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "download-agent/program.h"
#include "tests/fake/fake_platform.h"
#include "tests/support/folders.h"
#include "text/files.h"
#include "text/sjis.h"

namespace {

using namespace text::literals;
using Reply = fake::Http::Reply;

// The archive's address once Start sets the update host to upd.test; fake replies are keyed by it.
const std::string kArchiveUrl = "http://upd.test/Software/Mirabo.lzh";

// Builds a fixed, repeatable byte pattern: since 131 is odd, each run of 256 bytes holds every
// byte value once, so NUL, CR and LF all occur; i = 0 gives 7 and i = 1 gives 138.
std::string ArchiveBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

class GrabbitTest : public ::testing::Test {
 protected:
  // Makes a fresh program from the fake platform, with its HTTP swapped for the one given (which
  // may be null) and the update host set so the program's archive URL matches kArchiveUrl. Calling
  // it again replaces the previous program.
  void Start(platform::Http* http) {
    platform::Platform p = fp.get();
    p.http = http;
    text::Hosts hosts = text::DefaultHosts();
    hosts.update = "upd.test";
    program = std::make_unique<grabbit::Program>(p, hosts);
  }
  void Start() { Start(&fp.http); }
  std::string Line() { return program->Window->Progress->caption(); }
  // The closing line names the working folder in Shift-JIS, followed by the archive's name and the
  // saved text.
  std::string FinalText() {
    return text::ToSjis(folder.path().string()) + "/Mirabo.lzhに保存しました、処理終了。"_sj;
  }

  testing_support::WorkingFolder folder;
  fake::Platform fp;
  std::unique_ptr<grabbit::Program> program;
};

TEST_F(GrabbitTest, TheWindow) {
  Start();
  grabbit::GrabbitWin& w = *program->Window;
  EXPECT_EQ(w.caption(), "GrabbitWin");
  EXPECT_EQ(w.client_width(), 320);
  EXPECT_EQ(w.client_height(), 70);
  EXPECT_EQ(w.position(), ui::FormPosition::ScreenCenter);
  EXPECT_EQ(w.border_style(), ui::BorderStyle::Dialog);
  EXPECT_FALSE(w.icon().empty());
  EXPECT_EQ(w.Progress->bounds(), (ui::Rect{10, 10, 300, 50}));
  EXPECT_EQ(Line(), "処理が開始されました"_sj);
  EXPECT_EQ(program->app.main_form(), &w);
}

TEST_F(GrabbitTest, StepsEvery1500MsAndSavesTheWholeArchive) {
  const std::string archive = ArchiveBytes(100000);
  fp.http.replies[kArchiveUrl] = Reply{.body = archive, .delay_ms = 200, .piece = 16384};
  // An older archive is put in place first, so the test can see it survive untouched until the
  // save step.
  ASSERT_TRUE(text::WriteAtomic("Mirabo.lzh", "an older archive"));
  Start();
  struct Step {
    std::int64_t at_ms;
    std::string line;
  };
  // The open waits 200 ms for the answer; the next step follows 1500 ms after that.
  const std::vector<Step> steps = {
      {1499, "処理が開始されました"_sj},
      {1500, "接続開始..."_sj},
      {3000, "URLを開いています..."_sj},
      {4699, "URLを開いています..."_sj},
      {4700, "ダウンロードしています..."_sj},
      {6200, "ファイルに保存しています..."_sj},
      {7700, "ファイルに保存しています..."_sj},
      {9199, "ファイルに保存しています..."_sj},
      {9200, FinalText()},
      {20000, FinalText()},
  };
  // Advance is relative, so each step moves the clock by the gap from the current time. The
  // 1499/1500 and 4699/4700 pairs pin each change of line to the exact millisecond.
  for (const Step& s : steps) {
    fp.scheduler.Advance(s.at_ms - fp.scheduler.now());
    EXPECT_EQ(Line(), s.line) << "at " << s.at_ms << " ms";
    // Until the save step has run for a while, the older archive must still be whole: the new one
    // replaces it only at once, never piece by piece.
    if (s.at_ms < 7700) {
      EXPECT_EQ(text::ReadAll("Mirabo.lzh"), "an older archive");
    }
  }
  // Afterwards only the finished archive remains. It was fetched in one request with the window
  // caption as agent, and no connection is left open.
  EXPECT_EQ(text::ReadAll("Mirabo.lzh"), archive);
  EXPECT_EQ(program->Window->state(), grabbit::GrabbitWin::kSaved);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"Mirabo.lzh"});
  ASSERT_EQ(fp.http.requests.size(), 1u);
  EXPECT_EQ(fp.http.requests[0].url, kArchiveUrl);
  EXPECT_EQ(fp.http.requests[0].agent, "GrabbitWin");
  EXPECT_EQ(fp.http.open, 0);
}

TEST_F(GrabbitTest, EveryFailureKeepsTheOlderArchiveByteForByte) {
  const std::string archive = ArchiveBytes(50000);
  const std::string older = ArchiveBytes(777) + "\r\n";
  struct Case {
    const char* what;
    std::optional<Reply> reply;  // none: no server answers
    std::int64_t failed_by_ms;   // the failure text is up by then
  };
  const Case cases[] = {
      {"no server", std::nullopt, 6000},
      {"no answer in time", Reply{.delay_ms = config::kArchiveTotalTimeoutMs + 1},
       4500 + config::kArchiveTotalTimeoutMs + 1500},
      {"an error page", Reply{.status = 404, .body = "<html>Not Found</html>"}, 9010},
      {"nothing received", Reply{.body = ""}, 9010},
      {"the connection cut mid-way", Reply{.body = archive, .piece = 4096, .cut_after = 20000},
       9010},
  };
  // The cases share one fixture: each case clears the replies, rewrites the older archive and
  // starts a new program, so failed_by_ms counts from that start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fp.http.replies.clear();
    if (c.reply) fp.http.replies[kArchiveUrl] = *c.reply;
    ASSERT_TRUE(text::WriteAtomic("Mirabo.lzh", older));
    Start();
    // One millisecond before the deadline the failure text must not be up yet, and at the deadline
    // it must be.
    fp.scheduler.Advance(c.failed_by_ms - 1);
    EXPECT_NE(Line(), "失敗しました、処理終了。"_sj);
    fp.scheduler.Advance(1);
    EXPECT_EQ(Line(), "失敗しました、処理終了。"_sj);
    EXPECT_EQ(program->Window->state(), grabbit::GrabbitWin::kFailed);
    // Another step's worth of time changes nothing: failing ends the run, the older file stays
    // byte for byte, and no temporary file is left.
    fp.scheduler.Advance(1500);
    EXPECT_EQ(Line(), "失敗しました、処理終了。"_sj);
    EXPECT_EQ(text::ReadAll("Mirabo.lzh"), older);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Mirabo.lzh"});
    // Destroying the program must close whatever connection it still held.
    program.reset();
    EXPECT_EQ(fp.http.open, 0);
  }
}

TEST_F(GrabbitTest, WithoutInternetAccessFailsAfterTheOpeningText) {
  // A null HTTP stands for no Internet access. The program still shows the opening text at 3000
  // ms, fails one step later and creates no file in the fresh folder.
  Start(nullptr);
  fp.scheduler.Advance(3000);
  EXPECT_EQ(Line(), "URLを開いています..."_sj);
  fp.scheduler.Advance(1500);
  EXPECT_EQ(Line(), "失敗しました、処理終了。"_sj);
  EXPECT_FALSE(text::Exists("Mirabo.lzh"));
}

// Two writers to one name each get their own temporary file. Each Commit replaces the archive
// whole, so the later commit wins and no temporary file is left.
TEST_F(GrabbitTest, TwoCopiesAtOnceEachWriteTheirOwnTemporaryFile) {
  text::AtomicFile first("Mirabo.lzh"), second("Mirabo.lzh");
  ASSERT_TRUE(first.ok() && second.ok());
  first.Write("first copy ");
  second.Write("second copy ");
  first.Write("whole");
  second.Write("whole");
  EXPECT_EQ(folder.Names().size(), 2u) << "two temporary files, no archive yet";
  EXPECT_TRUE(first.Commit());
  EXPECT_EQ(text::ReadAll("Mirabo.lzh"), "first copy whole");
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(text::ReadAll("Mirabo.lzh"), "second copy whole");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"Mirabo.lzh"});
}

}  // namespace
