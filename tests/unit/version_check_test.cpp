// The version check on the fake platform: each answer of the update host and its status text,
// the fetch's waits, and ClassInternet's read-all.
#include "browser/update/version_check.h"

#include <gtest/gtest.h>

#include "browser/AboutForm.h"
#include "browser/update/class_internet.h"
#include "config.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/program_fixture.h"
#include "text/sjis.h"
#include "ui/application.h"
#include "ui/form.h"

namespace {

using namespace text::literals;
using mirabo::VersionCheck;
using Reply = fake::Http::Reply;

// Every version check fetches this one address. The cases key their replies by it, and the closing
// loop requires each recorded request to have used it. The host passed to MakeCheck is "upd.test",
// so the check builds this URL from that host.
const std::string kReleaseUrl = "http://upd.test/Software/Mirabo.txt";

// The check writes into panel 0 of the status bar, reports its version text through the callback
// into `about`, and is driven only by the fake scheduler, so nothing happens between ticks.
class VersionCheckTest : public ::testing::Test {
 protected:
  VersionCheckTest() { sb->SetPanelCount(2); }

  // A null `http` models a machine without internet access. The about callback stores whatever
  // text the check hands it.
  VersionCheck MakeCheck(platform::Http* http) {
    return VersionCheck({window, *sb, [this](const std::string& s) { about = s; }}, http,
                        fp.dialogs, "upd.test");
  }

  // This is declared first because app and window are built from it in declaration order. Moving
  // it below them would hand them a scheduler that is not yet constructed.
  fake::Platform fp;
  ui::Application app{fp.scheduler};
  ui::Form window{app, "Main"};
  ui::StatusBar* sb = window.Add<ui::StatusBar>("SB");
  std::string about;
};

// The fixture is shared by every case. Replies are reset for each case, but requests pile up and
// are counted once all the cases have run.
TEST_F(VersionCheckTest, EveryAnswerGivesItsStatusTextOnceItHasComeAndNoBox) {
  const std::string newer =
      "最新のミラボが公開されています。アドインパネルの< Grabbit >からダウンロードできます。"_sj;
  const std::string newest = "ミラボは最新の状態です。"_sj;
  const std::string unknown = "ミラボの更新状況が取得できませんでした。"_sj;
  const std::string no_server =
      "サーバーに接続できない為、ミラボの更新状況が取得できませんでした。"_sj;
  struct Case {
    const char* what;
    std::optional<Reply> reply;  // none: no server answers
    std::string status;
    // This is the time after Run at which the status must first change. For 0, the loop skips the
    // "not yet" check and the answer still only shows after the first 1 ms tick, never inside Run.
    int answered_after_ms;
  };
  // "35" counts as newer while "34", "0" and "-1" count as up to date, so only numbers above 34
  // are newer. A trailing CRLF is accepted, but a 404 page, trailing letters or a cut read give
  // the "unknown" text rather than the "no server" one.
  const Case cases[] = {
      {"newer release", Reply{.body = "35"}, newer, 10},
      {"this release", Reply{.body = "34"}, newest, 10},
      {"zero", Reply{.body = "0"}, newest, 10},
      {"minus one", Reply{.body = "-1"}, newest, 10},
      {"a saved file's line end", Reply{.body = "35\r\n"}, newer, 10},
      {"an error page", Reply{.status = 404, .body = "<html><body>404 Not Found</body></html>"},
       unknown, 10},
      {"a short non-number", Reply{.body = "abc"}, unknown, 10},
      {"an empty answer", Reply{.body = ""}, unknown, 10},
      {"digits and letters", Reply{.body = "35a"}, unknown, 10},
      {"a broken read", Reply{.body = "35", .cut_after = 1}, unknown, 10},
      {"no server", std::nullopt, no_server, 0},
      {"no answer in time", Reply{.delay_ms = 24 * 3600 * 1000}, no_server,
       config::kHttpTotalTimeoutMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without a reply leaves the map empty, which the fake treats as no server at all.
    fp.http.replies.clear();
    if (c.reply) fp.http.replies[kReleaseUrl] = *c.reply;
    // The marker shows whether the check has written anything yet.
    sb->SetPanelText(0, "before");
    VersionCheck check = MakeCheck(&fp.http);
    check.Run();
    // Nothing waits for the network: the outcome appears when the answer has come.
    EXPECT_EQ(sb->PanelText(0), "before");
    EXPECT_TRUE(check.checking());
    // Stop one millisecond short to prove the text does not come early. With a 10 ms reply,
    // Advance(9) still shows "before" and the next Advance(1) shows the outcome.
    if (c.answered_after_ms > 0) {
      fp.scheduler.Advance(c.answered_after_ms - 1);
      EXPECT_EQ(sb->PanelText(0), "before");
    }
    fp.scheduler.Advance(1);
    EXPECT_EQ(sb->PanelText(0), c.status);
    EXPECT_FALSE(check.checking());
    // This holds for every outcome, failures and the timeout included.
    EXPECT_EQ(fp.http.open, 0) << "the download object is closed";
  }
  EXPECT_TRUE(fp.dialogs.shown.empty());
  // There is exactly one request per case: twelve. A retry or a second fetch would break this
  // count.
  ASSERT_EQ(fp.http.requests.size(), std::size(cases));
  for (const auto& r : fp.http.requests) {
    EXPECT_EQ(r.url, kReleaseUrl);
    EXPECT_EQ(r.agent, "Mirabo");
    // Both limits must be set so that the "no answer in time" case can end.
    EXPECT_GT(r.connect_timeout_ms, 0);
    EXPECT_GT(r.total_timeout_ms, 0);
  }
}

// The caption and the about text are set inside Run, before any tick. The second check gets no
// about callback and must still report its outcome.
TEST_F(VersionCheckTest, SetsTheVersionTextsAtOnceAndNeedsNoAboutBox) {
  fp.http.replies[kReleaseUrl] = Reply{.body = "34"};
  VersionCheck check = MakeCheck(&fp.http);
  check.Run();
  EXPECT_EQ(window.caption(), "Mirabo Version 3.55");
  EXPECT_EQ(about, "Version 3.55");

  VersionCheck without({window, *sb, nullptr}, &fp.http, fp.dialogs, "upd.test");
  without.Run();
  // Ten ticks is the wait the first test uses for an answer with no delay.
  fp.scheduler.Advance(10);
  EXPECT_EQ(sb->PanelText(0), "ミラボは最新の状態です。"_sj);
}

// Without an Http object the failure text is written inside Run itself, and the check never enters
// its waiting state.
TEST_F(VersionCheckTest, WithoutInternetAccessSaysSoAtOnce) {
  VersionCheck check = MakeCheck(nullptr);
  check.Run();
  EXPECT_EQ(sb->PanelText(0),
            "インターネットに接続できない為、ミラボの更新状況が取得できませんでした。"_sj);
  EXPECT_FALSE(check.checking());
}

// The reply is held back 5000 ms, so the second Run falls inside the first fetch.
TEST_F(VersionCheckTest, ASecondCheckWhileOneWaitsStartsNoSecondFetch) {
  fp.http.replies[kReleaseUrl] = Reply{.body = "35", .delay_ms = 5000};
  VersionCheck check = MakeCheck(&fp.http);
  check.Run();
  check.Run();
  fp.scheduler.Advance(5000);
  EXPECT_EQ(fp.http.requests.size(), 1u);
  EXPECT_FALSE(check.checking());
}

TEST_F(VersionCheckTest, HowToGetTheNewestRelease) {
  MakeCheck(&fp.http).ShowHowToGet();
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, "画面左のアドインパネル < Grabbit >から取得できます。"_sj);
  EXPECT_EQ(fp.dialogs.shown[0].caption, "最新版取得方法"_sj);
}

// The check in Mirabo: at start-up, and every 100 minutes from the main window's creation.
class VersionCheckInMiraboTest : public mirabo::testing::ProgramTest {
 protected:
  // This is built from the test hosts rather than kReleaseUrl, because the program uses its own
  // update host.
  std::string ReleaseUrl() {
    return text::Hosts::Url(mirabo::testing::TestHosts().update, "/Software/Mirabo.txt");
  }
};

// The ID dialog eats 30 minutes of fake time during the start-up tick. This lets the test tell
// "100 minutes from creation" apart from "100 minutes from the first check".
TEST_F(VersionCheckInMiraboTest, StartUpChecksThenEvery100MinutesFromTheWindowsCreation) {
  fp.http.replies[ReleaseUrl()] = Reply{.body = "35"};
  // No saved ID: the start-up tick asks for it, and the member takes half an hour to answer.
  fp.dialogs.during = [&] { fp.scheduler.Advance(30 * 60 * 1000); };
  fp.dialogs.inputs.push_back("taro");
  Create();
  // The old label text proves that the check overwrites the about box's label.
  program->AboutBox->Add<ui::Label>("Version")->SetCaption("Version2.0");
  // Before the first tick no check has run, so the caption is still unchanged.
  EXPECT_NE(main().caption(), "Mirabo Version 3.55");
  fp.scheduler.Advance(20);
  ASSERT_EQ(fp.http.requests.size(), 1u);
  EXPECT_EQ(fp.http.requests[0].url, ReleaseUrl());
  EXPECT_EQ(main().caption(), "Mirabo Version 3.55");
  EXPECT_EQ(program->AboutBox->FindAs<ui::Label>("Version")->caption(), "Version 3.55");
  fp.scheduler.Advance(10);
  EXPECT_EQ(
      main().SB->PanelText(0),
      "最新のミラボが公開されています。アドインパネルの< Grabbit >からダウンロードできます。"_sj);

  fp.dialogs.during = nullptr;
  // 6,000,000 ms is 100 minutes, counted from time zero, when the window was created. Advancing to
  // 5,999,999 leaves one request. The next millisecond makes two, and each further 100 minutes
  // adds one more.
  fp.scheduler.Advance(6000000 - fp.scheduler.now() - 1);
  EXPECT_EQ(fp.http.requests.size(), 1u);
  fp.scheduler.Advance(1);
  EXPECT_EQ(fp.http.requests.size(), 2u);
  fp.scheduler.Advance(6000000);
  EXPECT_EQ(fp.http.requests.size(), 3u);
  // None of the three checks opens a message box.
  EXPECT_EQ(fp.dialogs.messages().size(), 0u);
}

TEST(GrowingText, RoomForFiveChunksThenOneMoreWhenAnotherWouldNotFit) {
  // A chunk of 4 starts with room for five chunks: 20.
  mirabo::GrowingText text(4);
  EXPECT_EQ(text.capacity(), 20u);
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 6; ++i) {
    text.Append("abcd");
    capacities.push_back(text.capacity());
  }
  // 20 > 4+4, 8+4, 12+4; not > 16+4: 24; not > 20+4: 28; not > 24+4: 32.
  EXPECT_EQ(capacities, (std::vector<std::size_t>{20, 20, 20, 24, 28, 32}));
  // All six appends are kept: 6 × 4 = 24 bytes, in a capacity of 32.
  EXPECT_EQ(text.text().size(), 24u);
}

// chunk_size is what the first read could take: 700 when the body arrives in 700-byte pieces, the
// whole 5 bytes of "error", or 0 for an empty body. A 500 status still yields its body, while a
// read cut off at 3000 bytes yields no text at all.
TEST(ClassInternet, ReadsTheWholeAnswerInStepsOfWhatCameFirst) {
  fake::Platform fp;
  struct Case {
    Reply reply;
    std::size_t chunk;
    std::optional<std::string> text;
  };
  const std::string body(5000, 'x');
  const Case cases[] = {
      {Reply{.body = body, .piece = 700}, 700, body},
      {Reply{.status = 500, .body = "error"}, 5, "error"},
      // Nothing to read when the address opened: the text is empty.
      {Reply{.body = ""}, 0, ""},
      {Reply{.body = body, .piece = 700, .cut_after = 3000}, 700, std::nullopt},
  };
  for (const Case& c : cases) {
    fp.http.replies["http://h/x"] = c.reply;
    // A fresh object per case starts with the agent "ClassInternet". Open then replaces it, and
    // the recorded requests carry the new agent.
    mirabo::ClassInternet inet(&fp.http);
    EXPECT_EQ(inet.agent(), "ClassInternet");
    ASSERT_TRUE(inet.Open("agent"));
    std::optional<bool> opened;
    inet.OpenUrl("http://h/x", [&](bool ok) { opened = ok; });
    // Opening a URL never reports inside the call. Only a scheduler tick delivers it.
    EXPECT_FALSE(opened);
    fp.scheduler.Advance(10);
    ASSERT_EQ(opened, true);
    EXPECT_EQ(inet.chunk_size(), c.chunk);
    std::optional<std::optional<std::string>> read;
    inet.ReadAll([&](std::optional<std::string> text) { read = std::move(text); });
    // Once the URL is open, ReadAll has called back before it returns.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.text);
    inet.Close();
  }
  // Close releases every download across all four cases.
  EXPECT_EQ(fp.http.open, 0);
  EXPECT_EQ(fp.http.requests.back().agent, "agent");
}

// Surrounding whitespace and one sign are allowed. A bare sign, embedded spaces, hex, trailing
// letters or a value too large for an int all give no number.
TEST(ReleaseNumber, ReadsDecimalIntegersOnly) {
  EXPECT_EQ(mirabo::ReleaseNumberFrom("35"), 35);
  EXPECT_EQ(mirabo::ReleaseNumberFrom(" -1\r\n"), -1);
  EXPECT_EQ(mirabo::ReleaseNumberFrom("+7"), 7);
  for (const char* none : {"", " ", "-", "3 5", "0x10", "35a", "99999999999"})
    EXPECT_EQ(mirabo::ReleaseNumberFrom(none), std::nullopt) << none;
}

}  // namespace
