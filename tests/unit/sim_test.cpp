// The stand-in Hobnest site, driven over loopback HTTP the way a browser would drive it.
#include "hobnest-sim/sim.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "browser/member/walkthrough.h"
#include "text/sjis.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Path the login form posts to; LogIn and the login test use it, and it is compared with the path
// the site records for each post.
constexpr char kLoginHandler[] = "/member/login/login_login_e.jsp";
// Compared as an exact string, so every HTML answer must state Shift_JIS with exactly this
// spelling and spacing.
constexpr char kHtmlType[] = "text/html; charset=Shift_JIS";
// Every page must carry this meta tag; the tests only look for it as a substring of the body.
constexpr char kMeta[] =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";

// The site answers in Shift_JIS, so expected texts written here in UTF-8 are converted before they
// are searched for in a body.
std::string Sj(const std::string& utf8) { return text::ToSjis(utf8); }

// Percent-encodes every byte the way a browser encodes a form value (space as "+").
std::string Escape(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The cast to unsigned char keeps bytes of 0x80 and above valid for isalnum; in the default C
    // locale these are not alphanumeric, so every Shift_JIS byte above 0x7F is escaped.
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      char buf[4];
      // Writes "%" and two upper-case hex digits into the four-byte buffer (three characters and
      // the terminator); an apostrophe, byte 0x27, becomes "%27", and "&" becomes "%26", so a
      // value can never split a field.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A form body as a browser sends it from a Shift_JIS page.
std::string SjisForm(const Fields& utf8_fields) {
  std::string body;
  for (const auto& [name, value] : utf8_fields) {
    // The "&" goes only between pairs, so an empty field list gives an empty body.
    if (!body.empty()) body += '&';
    // Name and value are both converted to Shift_JIS before escaping; {"id", "taro"} gives
    // "id=taro".
    body += Escape(Sj(name)) + "=" + Escape(Sj(value));
  }
  return body;
}

// Turns only "&amp;" back into "&", which is all the frame and anchor addresses read here need;
// each search starts again from the front, so "&amp;amp;" also ends as "&".
std::string Unescape(std::string s) {
  for (size_t p; (p = s.find("&amp;")) != std::string::npos;) s.replace(p, 5, "&");
  return s;
}

std::vector<std::string> FrameSources(const std::string& html) {
  std::vector<std::string> out;
  // Requires a space after "frame" and a double-quoted src, so <frameset> tags are never matched
  // and results come in document order.
  static const std::regex frame(R"re(<frame [^>]*src="([^"]*)")re");
  for (std::sregex_iterator it(html.begin(), html.end(), frame), end; it != end; ++it) {
    // Group 1 is the src value, unescaped so it can be requested as it stands.
    out.push_back(Unescape((*it)[1]));
  }
  return out;
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // The search resumes one byte after each hit, so overlapping hits count: "aa" occurs twice in
  // "aaa".
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) {
    ++n;
  }
  return n;
}

// Each test gets its own Sim, started on a port the system picks, and one client bound to it on
// loopback.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start returns the bound port, or -1 on failure; the assertion ends the test before client_
    // is made on a bad port.
    port_ = sim_.Start(0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Five-second timeouts make a hung server fail the test instead of blocking it.
    client_->set_connection_timeout(5);
    client_->set_read_timeout(5);
  }

  static httplib::Headers WithCookie(const std::string& cookie) {
    httplib::Headers h;
    // An empty cookie sends no Cookie header at all, so guest requests carry none.
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return h;
  }

  httplib::Result Get(const std::string& path, const std::string& cookie = "") {
    return client_->Get(path, WithCookie(cookie));
  }

  httplib::Result Post(const std::string& path, const std::string& body,
                       const std::string& cookie = "") {
    return client_->Post(path, WithCookie(cookie), body, "application/x-www-form-urlencoded");
  }

  // Logs in and returns the Cookie header value that carries the session.
  std::string LogIn(const std::string& id, const std::string& password) {
    auto res = Post(kLoginHandler, SjisForm({{"id", id}, {"password", password}}));
    // An empty string stands for a failed login; callers assert it is not empty.
    if (!res || res->status != 200) return {};
    std::string set_cookie = res->get_header_value("Set-Cookie");
    // Keeps only "name=value" before the first ';': "HNSESSION=abc…; Path=/" gives
    // "HNSESSION=abc…". With no Set-Cookie header the empty value stays empty.
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  // Declared before client_, so the client is destroyed before the sim it talks to.
  hobnest::Sim sim_;
  int port_ = -1;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(SimTest, LoginAnswersByMemberState) {
  // The ID and password mix Japanese with an apostrophe, "<", "&" and a double quote, so escaping,
  // Shift_JIS decoding and comparison are all exercised together.
  const std::string odd_id = "山田'<&\"一郎";
  const std::string odd_password = "ぱす'<&\"ワード";
  sim_.AddMember(odd_id, odd_password, "山田");
  // With hanako marked as logged in elsewhere, even her right password gets the 302 redirect
  // instead of a session.
  sim_.SetLoggedInElsewhere("hanako", true);

  struct Case {
    const char* what;
    std::string id, password;
    int status;
    std::string text;      // UTF-8; expected in the body as Shift_JIS
    std::string location;  // expected Location header
    bool session;
  };
  // The last case sends only the part of the password before its apostrophe; its rejection shows
  // the site compares the whole value.
  const Case cases[] = {
      {"right password", "taro", "taro-pass", 200, "ようこそ、太郎 さん", "", true},
      {"wrong password", "taro", "hanako-pass", 200, "IDまたはパスワードが違います。", "", false},
      {"unknown member", "saburo", "taro-pass", 200, "IDまたはパスワードが違います。", "", false},
      {"empty fields", "", "", 200, "IDまたはパスワードが違います。", "", false},
      {"logged in elsewhere", "hanako", "hanako-pass", 302, "", "/member/login/nickinuse.htm",
       false},
      {"Japanese with ' < & \"", odd_id, odd_password, 200, "ようこそ、山田 さん", "", true},
      {"Japanese, password cut at the apostrophe", odd_id, "ぱす", 200,
       "IDまたはパスワードが違います。", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the log for each case makes Posts() hold just this case's one post.
    sim_.ClearLog();
    const std::string body = SjisForm({{"id", c.id}, {"password", c.password}});
    auto res = Post(kLoginHandler, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtmlType);
    // An empty text skips the body check, as for the 302 redirect, which has no page text to find.
    if (!c.text.empty()) {
      EXPECT_NE(res->body.find(Sj(c.text)), std::string::npos);
    }
    EXPECT_EQ(res->get_header_value("Location"), c.location);

    const std::string set_cookie = res->get_header_value("Set-Cookie");
    if (c.session) {
      // regex_match must cover the whole header: the HNSESSION name, at least 16 lowercase hex
      // digits, "; Path=/" and nothing more.
      EXPECT_TRUE(std::regex_match(set_cookie, std::regex("HNSESSION=[0-9a-f]{16,}; Path=/")))
          << set_cookie;
    } else {
      // get_header_value gives "" when the header is absent, so no session means no Set-Cookie at
      // all.
      EXPECT_EQ(set_cookie, "");
    }

    // The site saw exactly the typed values, in order, decoded from Shift_JIS.
    auto posts = sim_.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, kLoginHandler);
    // The raw body must match the sent bytes exactly, while the fields must come back as UTF-8
    // pairs in the order sent.
    EXPECT_EQ(posts[0].raw_body, body);
    EXPECT_EQ(posts[0].fields, (Fields{{"id", c.id}, {"password", c.password}}));
  }

  // The redirect target is itself served as an ordinary Shift_JIS page.
  auto refused = Get("/member/login/nickinuse.htm");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  EXPECT_NE(refused->body.find(kMeta), std::string::npos);
}

TEST_F(SimTest, SessionsAreDistinctAndEndAtLogout) {
  const std::string first = LogIn("taro", "taro-pass");
  const std::string second = LogIn("taro", "taro-pass");
  ASSERT_FALSE(first.empty());
  // Two logins by one member must get two different session cookies.
  EXPECT_NE(first, second);

  auto res = Get("/member/login/logout.jsp", second);
  ASSERT_TRUE(res);
  // After logout the ended cookie is sent again; the page offers the login link, so the site
  // treats the request as a guest's.
  res = Get("/hp/top.jsp?id=jiro", second);
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("goLogin"), std::string::npos);
}

TEST_F(SimTest, SessionCookieChangesMemberViews) {
  const std::string session = LogIn("hanako", "hanako-pass");
  ASSERT_FALSE(session.empty());
  const std::string logged_in = Sj("ログイン中: 花子");

  const char* pages[] = {"/", "/hp/top.jsp?id=taro", "/diary/diary_list.jsp?homepage=taro&cpg=1",
                         "/bbs/bbs_list.jsp?homepage=jiro"};
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    // Both no cookie and a cookie with the right name but an unknown value must give the guest
    // view.
    for (const char* cookie : {"", "HNSESSION=forged"}) {
      auto out = Get(page, cookie);
      ASSERT_TRUE(out);
      EXPECT_NE(out->body.find("/member/login/goLogin.jsp"), std::string::npos) << cookie;
      EXPECT_EQ(out->body.find(logged_in), std::string::npos) << cookie;
    }
    // The session cookie among others, as a browser sends it.
    auto in = Get(page, "other=1; " + session + "; last=2");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->body.find("goLogin"), std::string::npos);
    EXPECT_NE(in->body.find(logged_in), std::string::npos);
  }
}

TEST_F(SimTest, UnknownIdAnswersTheNoHomepageTextInShiftJis) {
  // "指定したIDのホームページは存在しません。" in Shift_JIS.
  const std::string expected =
      "\x8e\x77\x92\xe8\x82\xb5\x82\xbd"
      "ID"
      "\x82\xcc\x83\x7a\x81\x5b\x83\x80\x83\x79\x81\x5b\x83\x57\x82\xcd"
      "\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81\x42";
  // The empty ID, the upper-case "TARO" and the query form all get the no-homepage text, while
  // "/@taro" below does not, so the ID must match exactly.
  for (const char* path : {"/@nobody", "/@", "/@TARO", "/hp/top.jsp?id=nobody"}) {
    SCOPED_TRACE(path);
    auto res = Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtmlType);
    EXPECT_NE(res->body.find(expected), std::string::npos);
    // A no-homepage answer must not be a framed homepage.
    EXPECT_EQ(res->body.find("<frameset"), std::string::npos);
  }
  auto known = Get("/@taro");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->body.find(expected), std::string::npos);
}

// Each answer for an ID without a homepage is one the walkthrough's check recognises, and a
// homepage, however its top frame links, is not.
TEST_F(SimTest, NoHomepageAnswersAreSelectableAndRecognised) {
  struct Case {
    hobnest::Sim::NoHomepage how;
    const char* text;
  } cases[] = {
      {hobnest::Sim::NoHomepage::Missing, "指定したIDのホームページは存在しません。"},
      {hobnest::Sim::NoHomepage::Error, "エラー"},
      {hobnest::Sim::NoHomepage::Forbidden, "権限が"},
  };
  // Links taro's top frame to "ghost", an ID that is not a member, which is then requested as the
  // missing homepage.
  sim_.LinkFromHomepage("taro", "ghost");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same request for "/@ghost" answers differently depending on the mode set here.
    sim_.SetNoHomepageAnswer(c.how);
    auto missing = Get("/@ghost");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->body.find(Sj(c.text)), std::string::npos);
    // Each mode's answer must satisfy the walkthrough's HomepageMissing check, and each real
    // homepage must fail it, under every mode.
    EXPECT_TRUE(mirabo::HomepageMissing(missing->body));
    for (const char* id : {"taro", "hanako", "jiro"}) {
      auto home = Get(std::string("/@") + id);
      ASSERT_TRUE(home);
      EXPECT_FALSE(mirabo::HomepageMissing(home->body)) << id;
    }
  }
  // The top frame links the other members, then the IDs given, members or not.
  auto top = Get("/hp/top.jsp?id=taro");
  ASSERT_TRUE(top);
  const std::size_t jiro = top->body.find("open_myhp('jiro')");
  const std::size_t ghost = top->body.find("open_myhp('ghost')");
  ASSERT_NE(ghost, std::string::npos);
  // If jiro's link were absent, find gives npos, the largest size_t, so this check fails as well.
  EXPECT_LT(jiro, ghost);
  // The link was given for taro only, so hanako's top frame must not mention ghost.
  EXPECT_EQ(Get("/hp/top.jsp?id=hanako")->body.find("ghost"), std::string::npos);
}

TEST_F(SimTest, HomepageAddressAcceptsUtf8AndShiftJisEscapes) {
  sim_.AddMember("山田", "pw", "やまだ");
  // The ID is escaped once from UTF-8 and once from Shift_JIS; both must reach the same member.
  for (const std::string& encoded : {Escape("山田"), Escape(Sj("山田"))}) {
    SCOPED_TRACE(encoded);
    sim_.ClearLog();
    auto res = Get("/@" + encoded);
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("<frameset"), std::string::npos);
    EXPECT_NE(res->body.find(Sj("<title>やまだのホームページ</title>")), std::string::npos);
    auto requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Whichever encoding was sent, the log records the path decoded to UTF-8.
    EXPECT_EQ(requests[0].path, "/@山田");
  }
}

TEST_F(SimTest, HomepageIsATopFrameOverTheChatRoom) {
  auto home = Get("/@taro");
  ASSERT_TRUE(home);
  const auto frames = FrameSources(home->body);
  ASSERT_EQ(frames.size(), 2u);

  // No frame address may carry the texts the browser acts on.
  std::vector<std::string> all_frames = frames;
  // The second frame of the homepage is the chat room, itself two frames; its second frame is
  // requested below as the input frame.
  auto room = Get(frames[1]);
  ASSERT_TRUE(room);
  const auto room_frames = FrameSources(room->body);
  ASSERT_EQ(room_frames.size(), 2u);
  all_frames.insert(all_frames.end(), room_frames.begin(), room_frames.end());
  for (const auto& src : all_frames) {
    // Neither "homepage=" nor "goLogin" may appear in any of the four frame addresses.
    EXPECT_EQ(src.find("homepage="), std::string::npos) << src;
    EXPECT_EQ(src.find("goLogin"), std::string::npos) << src;
  }

  auto top = Get(frames[0]);
  ASSERT_TRUE(top);
  const std::string& t = top->body;
  // The diary link is the only place "homepage=" may appear in the top frame.
  EXPECT_EQ(Count(t, "homepage="), 1u);
  EXPECT_NE(t.find("href=\"/diary/diary_list.jsp?homepage=taro&amp;cpg=1\""), std::string::npos);
  EXPECT_NE(t.find("function open_myhp(id) { window.open('/@' + id, '_blank'); }"),
            std::string::npos);
  EXPECT_NE(t.find("href=\"javascript:open_myhp('hanako')\""), std::string::npos);
  EXPECT_NE(t.find("href=\"javascript:open_myhp('jiro')\""), std::string::npos);
  // The top frame links every other member but never the member whose homepage it is.
  EXPECT_EQ(t.find("open_myhp('taro')"), std::string::npos);
  EXPECT_NE(t.find("goLogin"), std::string::npos);

  // The input frame: one text field named chatctrl and nothing that submits, so only Enter
  // sends a line (the browser adds its own button).
  auto input = Get(room_frames[1]);
  ASSERT_TRUE(input);
  const std::string& in = input->body;
  // Exactly one chatctrl field and one text input, with no submit control, button or image input.
  EXPECT_EQ(Count(in, "name=\"chatctrl\""), 1u);
  EXPECT_EQ(Count(in, "type=\"text\""), 1u);
  EXPECT_EQ(in.find("submit"), std::string::npos);
  EXPECT_EQ(in.find("<button"), std::string::npos);
  EXPECT_EQ(in.find("type=\"image\""), std::string::npos);
}

TEST_F(SimTest, ChatPostReachesTheRoomLog) {
  const std::string session = LogIn("hanako", "hanako-pass");
  ASSERT_FALSE(session.empty());

  auto input = Get("/chat/input.jsp?id=taro", session);
  ASSERT_TRUE(input);
  std::smatch action, room;
  // regex_search takes the first action attribute in the input page, which must be the form's.
  ASSERT_TRUE(std::regex_search(input->body, action, std::regex(R"re(action="([^"]*)")re")));
  ASSERT_TRUE(std::regex_search(input->body, room,
                                std::regex(R"re(type="hidden" name="room" value="([^"]*)")re")));

  sim_.ClearLog();
  const std::string line = "こんにちは <b>&amp; 'quote\"";
  // The extra "XXXX" field carries a button label; the recorded fields must equal these three
  // pairs exactly, so the site keeps every field in order.
  const Fields fields = {{"room", room[1].str()}, {"chatctrl", line}, {"XXXX", "発言"}};
  auto answer = Post(action[1].str(), SjisForm(fields), session);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_NE(answer->body.find("name=\"chatctrl\""), std::string::npos);
  // The answer is the input form again, with a script that reloads the log frame.
  EXPECT_NE(answer->body.find("parent.frames['log'].location.reload()"), std::string::npos);

  auto posts = sim_.Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].path, action[1].str());
  EXPECT_EQ(posts[0].fields, fields);
  // The recorded cookie is exactly the header value the client sent.
  EXPECT_EQ(posts[0].cookie, session);

  // The line is HTML-escaped once in the log: "&amp;" becomes "&amp;amp;", the apostrophe "&#39;"
  // and the quote "&quot;"; the speaker's name is bold, followed by " &gt; ".
  const std::string shown = Sj("<b>花子</b> &gt; こんにちは &lt;b&gt;&amp;amp; &#39;quote&quot;");
  auto log = Get("/chat/log.jsp?id=taro");
  ASSERT_TRUE(log);
  EXPECT_NE(log->body.find(shown), std::string::npos);
  auto other = Get("/chat/log.jsp?id=jiro");
  ASSERT_TRUE(other);
  // The line reaches only taro's room; jiro's log must not hold it.
  EXPECT_EQ(other->body.find(Sj("こんにちは")), std::string::npos);

  // A guest's empty Enter adds nothing; a guest's line is signed as a guest.
  ASSERT_TRUE(Post(action[1].str(), SjisForm({{"room", "taro"}, {"chatctrl", ""}})));
  ASSERT_TRUE(Post(action[1].str(), SjisForm({{"room", "taro"}, {"chatctrl", "やあ"}})));
  log = Get("/chat/log.jsp?id=taro");
  ASSERT_TRUE(log);
  // Only two entries: hanako's line and the guest's "やあ"; the empty line added none.
  EXPECT_EQ(Count(log->body, "<p><b>"), 2u);
  EXPECT_NE(log->body.find(Sj("<b>ゲスト</b> &gt; やあ")), std::string::npos);
}

TEST_F(SimTest, RecordsEveryRequestInOrder) {
  sim_.ClearLog();
  ASSERT_TRUE(Get("/generic.jsp", "a=b"));
  ASSERT_TRUE(Get("/diary/diary_list.jsp?homepage=taro&cpg=1"));
  ASSERT_TRUE(Post("/logs/logs_insert_e.jsp",
                   SjisForm({{"homepage", "jiro"}, {"cpg", "1"}, {"message", "元気？"}})));
  ASSERT_TRUE(Get("/no/such/page.jsp"));

  auto requests = sim_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Each record keeps the method, the path without the query, the query alone and the Cookie
  // header as sent.
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/generic.jsp");
  EXPECT_EQ(requests[0].query, "");
  EXPECT_EQ(requests[0].cookie, "a=b");
  EXPECT_EQ(requests[1].path, "/diary/diary_list.jsp");
  EXPECT_EQ(requests[1].query, "homepage=taro&cpg=1");
  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].path, "/logs/logs_insert_e.jsp");
  // Requests for unknown paths are recorded too.
  EXPECT_EQ(requests[3].path, "/no/such/page.jsp");

  auto posts = sim_.Posts();
  ASSERT_EQ(posts.size(), 1u);
  // Only the one POST appears in Posts(), with its fields decoded from Shift_JIS.
  EXPECT_EQ(posts[0].fields, (Fields{{"homepage", "jiro"}, {"cpg", "1"}, {"message", "元気？"}}));

  sim_.ClearLog();
  EXPECT_TRUE(sim_.Requests().empty());
  EXPECT_TRUE(sim_.Posts().empty());
}

TEST_F(SimTest, WaitForSeesRequestsFromOtherThreadsAndKeepsItsDeadline) {
  sim_.ClearLog();
  // The request comes from another thread with its own client, so WaitFor must see log entries
  // written while it waits.
  std::thread visitor([port = port_] {
    httplib::Client c("127.0.0.1", port);
    c.Get("/pop/ad.jsp");
  });
  EXPECT_TRUE(sim_.WaitFor(
      [](const hobnest::Sim& s) {
        auto r = s.Requests();
        return !r.empty() && r.back().path == "/pop/ad.jsp";
      },
      5000));
  // Joined only after the wait, so the wait and the request overlap.
  visitor.join();

  auto start = std::chrono::steady_clock::now();
  // A predicate that is never true must make WaitFor return false after at least its 60 ms
  // deadline, and well within two seconds.
  EXPECT_FALSE(sim_.WaitFor([](const hobnest::Sim&) { return false; }, 60));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(60));
  EXPECT_LT(waited, std::chrono::seconds(2));
}

// The pages a person (or an end-to-end test) uses to try the tab naming rules: their titles
// decide what the browser calls the tab.
TEST_F(SimTest, NamingPagesHaveTheirTitlesAndScripts) {
  // An empty must_hold is always found, since find of an empty string returns 0, so it adds no
  // check.
  struct Case {
    const char* path;
    const char* title;  // nullptr: the page has no title
    const char* must_hold;
  };
  const Case cases[] = {
      {"/", "::: Hobnest :::", "goLogin"},
      {"/buddy/buddy_list.jsp", "::: Hobnest :::", "open_myhp('jiro')"},
      {"/generic.jsp", "::: Hobnest :::", ""},
      {"/notitle.jsp", nullptr, ""},
      {"/ch/lobby.jsp", nullptr, "href=\"/@hanako\""},
      {"/pop/ad.jsp", nullptr, ""},
      {"/msg/inbox.jsp", nullptr, ""},
      {"/links.jsp", "ページ一覧", ""},
      {"/opener.jsp", "ウィンドウを開くページ", "<body onload=\"window.open('/generic.jsp');\">"},
      {"/selfclose.jsp", "閉じるページ", "onclick=\"window.close();\""},
      {"/selfclose.jsp?auto=1", "閉じるページ", "<body onload=\"window.close();\">"},
      {"/member/login/goLogin.jsp", "ログイン", "action=\"/member/login/login_login_e.jsp\""},
      {"/member/login/nickinuse.htm", "ログインエラー", ""},
      {"/album/album_read.jsp?seq_no=1&cpg=1&homepage=hanako", "::: Hobnest :::", "花子のアルバム"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtmlType);
    EXPECT_NE(res->body.find(kMeta), std::string::npos);
    // Every page, with a title or without, must carry the site name in Shift_JIS.
    EXPECT_NE(res->body.find(Sj("ホブネスト")), std::string::npos);
    if (c.title) {
      EXPECT_NE(res->body.find("<title>" + Sj(c.title) + "</title>"), std::string::npos);
    } else {
      // A null title means the page has no <title> tag at all.
      EXPECT_EQ(res->body.find("<title>"), std::string::npos);
    }
    EXPECT_NE(res->body.find(Sj(c.must_hold)), std::string::npos);
  }
  auto plain = Get("/selfclose.jsp");
  ASSERT_TRUE(plain);
  // Without auto=1 the page only closes on a click, never on load.
  EXPECT_EQ(plain->body.find("onload"), std::string::npos);
}

TEST_F(SimTest, LinksPageOpensEveryTryOutPageInANewWindow) {
  auto links = Get("/links.jsp");
  ASSERT_TRUE(links);
  // Group 2, the target attribute, is optional so that anchors without it are still found and then
  // fail the check below.
  static const std::regex anchor(R"re(<a href="([^"]*)"( target="_blank")?>)re");
  std::set<std::string> found;
  for (std::sregex_iterator it(links->body.begin(), links->body.end(), anchor), end; it != end;
       ++it) {
    const std::string href = Unescape((*it)[1]);
    if (href == "/" || href == "/member/login/goLogin.jsp") continue;  // the banner
    SCOPED_TRACE(href);
    // A matched group 2 means the anchor opens in a new window.
    EXPECT_TRUE((*it)[2].matched);
    auto res = Get(href);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Each address is recorded only after it has been requested successfully.
    found.insert(href);
  }
  for (const char* want : {"/buddy/buddy_list.jsp", "/ch/lobby.jsp", "/pop/ad.jsp",
                           "/msg/inbox.jsp", "/generic.jsp", "/notitle.jsp", "/links.jsp",
                           "/@hanako", "/opener.jsp", "/selfclose.jsp", "/selfclose.jsp?auto=1"}) {
    // Every listed page must be linked at least once; the set holds each address once.
    EXPECT_TRUE(found.count(want)) << want;
  }
}

TEST(SimLifecycle, StartsOnAFreePortAndRefusesABusyOne) {
  hobnest::Sim a;
  const int port = a.Start(0);
  ASSERT_GT(port, 0);
  EXPECT_EQ(a.port(), port);
  // A second Start on a running sim is refused with -1.
  EXPECT_EQ(a.Start(0), -1);  // already running

  hobnest::Sim b;
  // A second sim cannot bind a port the first still holds.
  EXPECT_EQ(b.Start(port), -1);  // taken by a

  a.Stop();
  // Stop makes port() read -1 again.
  EXPECT_EQ(a.port(), -1);
  // Once a has stopped, the freed port can be bound by b, which then serves the top page.
  EXPECT_EQ(b.Start(port), port);
  httplib::Client c("127.0.0.1", port);
  auto res = c.Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
