// The stand-in site's guestbook: posts need the session, are kept with their avatar field and
// shown newest first; its pages carry the visitor's avatar code the way the site's did; a
// refusing guestbook keeps nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "browser/presence/status_page.h"
#include "hobnest-sim/sim.h"
#include "text/sjis.h"

namespace {

// The guestbook insert path that every post in these tests goes to.
constexpr char kInsert[] = "/logs/logs_insert_e.jsp";

// Builds a form body: each value is turned into Shift-JIS and every byte is percent-encoded, ASCII
// included, so "a1" becomes "%61%31". Names go in as they are, and pairs are joined with '&'.
std::string Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string body;
  for (const auto& [name, utf8] : fields) {
    if (!body.empty()) body += '&';
    body += std::string(name) + "=";
    for (unsigned char c : text::ToSjis(utf8)) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      body += buf;
    }
  }
  return body;
}

class GuestbookSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim_.Start(0), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", sim_.port());
    client_->set_read_timeout(5);
    // Logs in as taro. The session is the Set-Cookie value up to its first ';', the name=value
    // part that Post later sends back as the Cookie header.
    auto login = client_->Post("/member/login/login_login_e.jsp",
                               Form({{"id", "taro"}, {"password", "taro-pass"}}),
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string set_cookie = login->get_header_value("Set-Cookie");
    session_ = set_cookie.substr(0, set_cookie.find(';'));
    ASSERT_FALSE(session_.empty());
  }
  // Posts to owner's guestbook; the answer as the program's reader sees it (Shift-JIS).
  std::string Post(const std::string& owner, const std::string& message, const std::string& avatar,
                   bool with_session = true) {
    // Without with_session no Cookie header goes out, as for a visitor who is not logged in.
    httplib::Headers h;
    if (with_session) h.emplace("Cookie", session_);
    auto res = client_->Post(
        kInsert, h,
        Form({{"homepage", owner}, {"cpg", "1"}, {"message", message}, {"avatar", avatar}}),
        "application/x-www-form-urlencoded");
    // A request that gets no response yields an empty answer instead of failing here.
    return res ? res->body : std::string();
  }

  hobnest::Sim sim_;
  std::unique_ptr<httplib::Client> client_;
  std::string session_;
};

TEST_F(GuestbookSimTest, APostIsKeptAndTheAnswerCarriesTheAvatarCode) {
  const std::string code = sim_.AvatarCode("taro");
  ASSERT_GT(code.size(), 3u);
  // The message mixes full- and half-width kana, quotes, a tag and an ampersand, to check that it
  // survives Shift-JIS encoding and is kept exactly as sent.
  const std::string message = "外出中 ｶﾞｲｼｭﾂ \"q\" <b> & 'a'";
  std::string answer = Post("taro", message, "");
  auto book = sim_.Guestbook("taro");
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].message, message);
  EXPECT_EQ(book[0].writer_id, "taro");
  EXPECT_EQ(book[0].avatar, "");
  // The reader of the answer finds the code as the site's script carried it.
  std::optional<std::string> found;
  // Each script block is searched in turn and the last one holding a code wins. The code found
  // must be the member's code with 11 appended.
  for (std::size_t at = answer.find("<script"); at != std::string::npos;
       at = answer.find("<script", at + 1)) {
    std::size_t end = answer.find("</script>", at);
    if (auto c = mirabo::AvatarCodeIn(answer.substr(at, end - at))) found = c;
  }
  EXPECT_EQ(found, code + "11");
  EXPECT_FALSE(mirabo::RefusesPost(answer));

  // The second post carries that code as its avatar field. The store keeps posts in posting order,
  // so this post is book[1].
  Post("taro", "second", code + "11");
  book = sim_.Guestbook("taro");
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[1].avatar, code + "11");
  // The guestbook page shows the newest first, the avatar beside the post that carried it.
  auto page = client_->Get("/logs/logs_list.jsp?homepage=taro");
  ASSERT_TRUE(page);
  const std::string html = text::ToUtf8(page->body);
  // On the page the quotes come out escaped and the second post sits above the first. Only the
  // post that carried the code shows it in brackets beside the writer's name.
  std::size_t second = html.find("second"), first = html.find("ｶﾞｲｼｭﾂ &quot;q&quot;");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(second, first);
  EXPECT_NE(html.find("[" + code + "]</span> <b>太郎</b> &gt; second"), std::string::npos);
  EXPECT_EQ(html.find("[" + code + "]</span> <b>太郎</b> &gt; 外出中"), std::string::npos);
}

TEST_F(GuestbookSimTest, WithoutASessionOrWhenRefusedNothingIsKept) {
  // Without the session cookie the answer asks the visitor to log in, and nothing is stored.
  std::string answer = Post("taro", "anonymous", "", /*with_session=*/false);
  EXPECT_NE(text::ToUtf8(answer).find("ログインしてください。"), std::string::npos);
  EXPECT_TRUE(sim_.Guestbook("taro").empty());

  sim_.SetGuestbookRefuses("taro", hobnest::Sim::Refusal::ScriptAndText);
  answer = Post("taro", "refused", "");
  EXPECT_TRUE(sim_.Guestbook("taro").empty());
  std::size_t script = answer.find("<script");
  ASSERT_NE(script, std::string::npos);
  // Only the script block is handed to RefusesPost, so the refusal must be found inside it.
  EXPECT_TRUE(mirabo::RefusesPost(answer.substr(script, answer.find("</script>") - script)))
      << "the refusal sits where the reader looks: in the page's script";
  EXPECT_EQ(sim_.Posts().size(), 3u) << "every post is logged, kept or not";

  // Turning refusal off lets the next post through. An unknown member has an empty avatar code.
  sim_.SetGuestbookRefuses("taro", hobnest::Sim::Refusal::None);
  Post("taro", "again", "");
  EXPECT_EQ(sim_.Guestbook("taro").size(), 1u);
  EXPECT_EQ(sim_.AvatarCode("nobody"), "");
}

TEST_F(GuestbookSimTest, RefusalsComeInEveryWayASiteWritesThemAndCodesCanBeWithheld) {
  using Refusal = hobnest::Sim::Refusal;
  struct Case {
    Refusal how;
    bool script;  // the refusal comes in a script too
  };
  // Every refusal form must keep nothing and must carry the refusal text; only ScriptAndText adds
  // a script.
  for (Case c : {Case{Refusal::ScriptAndText, true}, Case{Refusal::Paragraph, false},
                 Case{Refusal::BareBody, false}}) {
    SCOPED_TRACE(static_cast<int>(c.how));
    sim_.SetGuestbookRefuses("taro", c.how);
    const std::string answer = text::ToUtf8(Post("taro", "refused", ""));
    EXPECT_TRUE(sim_.Guestbook("taro").empty());
    EXPECT_NE(answer.find("権限がないです"), std::string::npos);
    EXPECT_EQ(answer.find("<script") != std::string::npos, c.script);
  }
  // After the loop the last case, BareBody, is still set, so this answer shows the refusal as the
  // body's only text.
  const std::string bare = text::ToUtf8(Post("taro", "refused", ""));
  EXPECT_NE(bare.find("<body>\n権限がないです\n</body>"), std::string::npos) << bare;

  sim_.SetGuestbookRefuses("taro", Refusal::None);
  // With codes withheld the post is still kept, but the answer has neither the avatar field nor
  // the code. Once codes are turned back on, the field holds the code again.
  sim_.SetAvatarCodesWithheld(true);
  std::string answer = Post("taro", "no code", "");
  EXPECT_EQ(sim_.Guestbook("taro").size(), 1u);
  EXPECT_EQ(answer.find("name='avatar'"), std::string::npos);
  EXPECT_EQ(answer.find(sim_.AvatarCode("taro")), std::string::npos);
  sim_.SetAvatarCodesWithheld(false);
  answer = Post("taro", "with code", "");
  EXPECT_NE(answer.find("name='avatar' value='" + sim_.AvatarCode("taro")), std::string::npos);
}

}  // namespace
