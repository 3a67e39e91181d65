// Mirabo against a site that answers over HTTPS only: hobnest-sim serving TLS on a loopback
// port with certificates this test makes in its own folder, every host role in Hosts.txt given
// as "https://127.0.0.1:port". The engines trust the test's certificate for 127.0.0.1 through
// their own web context only; a certificate they were not told to trust is refused.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/program.h"
#include "hobnest-sim/sim.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/gtk_renderer.h"
#include "platform/gtk/webkit_engine.h"
#include "tests/e2e/mirabo_harness.h"
#include "text/files.h"
#include "text/hosts.h"
#include "text/sjis.h"

namespace mirabo::e2e {
namespace {

constexpr char kLoginHandler[] = "/member/login/login_login_e.jsp";
constexpr char kInsert[] = "/logs/logs_insert_e.jsp";

// Runs a program to its end; false (with its output in the test's log) when it failed.
bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  bool ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                          &out, &err, &status, &error);
  bool ok = ran && g_spawn_check_wait_status(status, nullptr);
  if (!ok)
    ADD_FAILURE() << argv[0] << " " << argv[1] << ": " << (error ? error->message : "")
                  << (out ? out : "") << (err ? err : "");
  if (error) g_error_free(error);
  g_free(out);
  g_free(err);
  return ok;
}

// A server certificate for 127.0.0.1 signed by a certificate authority of its own, both made
// for the test with the openssl command; the files are in the test's folder.
struct TestCertificate {
  std::string certificate;  // the server's certificate, PEM
  std::string key;          // its private key, PEM
};

TestCertificate MakeCertificate(const std::string& name) {
  const std::string ca = name + "-ca";
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};
  std::vector<std::string> make_ca = {"openssl", "req", "-x509"};
  make_ca.insert(make_ca.end(), ec.begin(), ec.end());
  make_ca.insert(make_ca.end(),
                 {"-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                  "/CN=Mirabo test authority " + name, "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
  std::vector<std::string> request = {"openssl", "req"};
  request.insert(request.end(), ec.begin(), ec.end());
  request.insert(request.end(),
                 {"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=127.0.0.1"});
  EXPECT_TRUE(text::WriteAtomic(name + ".ext",
                                "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                "extendedKeyUsage=serverAuth\n"));
  if (!Run(make_ca) || !Run(request) ||
      !Run({"openssl", "x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey",
            ca + ".key", "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out",
            name + ".pem"}))
    return {};
  return {std::filesystem::absolute(name + ".pem").string(),
          std::filesystem::absolute(name + ".key").string()};
}

// The addresses a view refused for their certificate, as it refuses them: the record lives as
// long as the view or the test, whichever is longer.
using Refusals = std::shared_ptr<std::vector<std::string>>;
Refusals NoteTlsFailures(WebKitWebView* view) {
  auto refused = std::make_shared<std::vector<std::string>>();
  g_signal_connect_data(
      view, "load-failed-with-tls-errors",
      G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags,
                     gpointer data) -> gboolean {
        (*static_cast<Refusals*>(data))->push_back(uri);
        return FALSE;
      }),
      new Refusals(refused), [](gpointer data, GClosure*) { delete static_cast<Refusals*>(data); },
      GConnectFlags(0));
  return refused;
}

// Mirabo against the sim over HTTPS, its engines trusting the test's own certificate for
// 127.0.0.1; a test may have the sim present another.
class HttpsE2eTest : public MiraboE2eTest {
 protected:
  void ServeSite() override {
    trusted_ = MakeCertificate("trusted");
    ASSERT_FALSE(trusted_.certificate.empty());
    const TestCertificate served = sim_presents_stranger_ ? MakeCertificate("stranger") : trusted_;
    ASSERT_FALSE(served.certificate.empty());
    PointHostsAt("https://", sim.StartTls(served.certificate, served.key));
    ASSERT_TRUE(text::WriteAtomic("OnlStatus.txt", text::ToSjis("只今活動中(☆∀☆)") +
                                                       "\r\nb\r\nc\r\nd\r\ne\r\n"
                                                       "5,0,0,0,0,15,30,1\r\n"));
  }
  void Prepare(platform::gtk::RealPlatform& real) override {
    ASSERT_TRUE(real.browsers().AllowCertificate(trusted_.certificate, "127.0.0.1"));
  }

  // Notes each address the site tab and the home tab refuse for their certificate.
  void WatchTlsFailures() {
    for (platform::WebBrowser* b : {Slot(TMain::kSiteSlot), Slot(TMain::kHomeSlot)}) {
      ASSERT_NE(b, nullptr);
      WebKitWebView* view = ViewOf(*b);
      watched_[view] = NoteTlsFailures(view);
    }
  }
  // What the browser in a slot refused, since it was watched.
  std::vector<std::string> Refused(int slot) {
    auto it = watched_.find(ViewOf(*Slot(slot)));
    return it == watched_.end() ? std::vector<std::string>() : *it->second;
  }

  std::vector<hobnest::FormPost> PostsTo(const std::string& path) {
    return mirabo::e2e::PostsTo(sim, path);
  }

  void LogIn() {
    Login().PassWord->SetText("taro-pass");
    Login().Button1->Click();
  }

  bool sim_presents_stranger_ = false;  // a certificate of another authority
  TestCertificate trusted_;
  std::map<WebKitWebView*, Refusals> watched_;
};

TEST_F(HttpsE2eTest, LoginAndStatusPostReachTheSiteOverVerifiedHttps) {
  Start("taro");
  WatchTlsFailures();
  // The homepage came over HTTPS.
  EXPECT_EQ(Location(TMain::kHomeSlot), Url("/@taro"));
  EXPECT_EQ(EvalIn(TMain::kHomeSlot, "location.protocol"), "https:");

  LogIn();
  ASSERT_TRUE(PumpUntil([&] {
    return PostsTo(kLoginHandler).size() == 1 && Shows(TMain::kSiteSlot, kLoginHandler) &&
           EvalIn(TMain::kSiteSlot, "document.body.innerText.indexOf('ようこそ') >= 0") == "true";
  })) << Location(TMain::kSiteSlot);
  EXPECT_EQ(Location(TMain::kSiteSlot), Url(kLoginHandler));
  EXPECT_EQ(PostsTo(kLoginHandler)[0].Field("password"), "taro-pass");
  ASSERT_TRUE(Main().N13->enabled());

  // A status: its post reaches the guestbook with the session cookie.
  gtk_menu_item_activate(GTK_MENU_ITEM(GtkRenderer::MenuItemWidgetOf(*Main().NST[0])));
  ASSERT_NE(Main().status_writer().Browser(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !PostsTo(kInsert).empty(); }));
  hobnest::FormPost post = PostsTo(kInsert)[0];
  EXPECT_EQ(post.Field("message"), "只今活動中(☆∀☆)");
  EXPECT_NE(post.cookie.find("HNSESSION="), std::string::npos) << post.cookie;
  std::vector<hobnest::GuestbookPost> book = sim.Guestbook("taro");
  ASSERT_FALSE(book.empty());
  EXPECT_EQ(book[0].writer_id, "taro");
  EXPECT_TRUE(PumpUntil([&] {
    return text::ToUtf8(Main().status_writer().Browser()->LocationUrl()) == Url(kInsert);
  }));

  EXPECT_TRUE(Refused(TMain::kSiteSlot).empty());
  EXPECT_TRUE(Refused(TMain::kHomeSlot).empty());
  EXPECT_TRUE(answerer->seen.empty());
}

class UntrustedHttpsE2eTest : public HttpsE2eTest {
 protected:
  // The sim presents a certificate of another authority for the same address.
  void SetUp() override {
    sim_presents_stranger_ = true;
    HttpsE2eTest::SetUp();
  }
};

TEST_F(UntrustedHttpsE2eTest, ItsPagesAreRefusedAndNothingIsPosted) {
  SaveId("taro");
  Launch();
  WatchTlsFailures();
  ASSERT_TRUE(PumpUntil([&] { return !Refused(TMain::kHomeSlot).empty(); }))
      << Location(TMain::kHomeSlot);
  EXPECT_EQ(Refused(TMain::kHomeSlot)[0], Url("/@taro"));

  LogIn();
  ASSERT_TRUE(PumpUntil([&] { return !Refused(TMain::kSiteSlot).empty(); }))
      << Location(TMain::kSiteSlot);
  EXPECT_EQ(Refused(TMain::kSiteSlot).back(), Url(kLoginHandler));
  // The tab shows the engine's error page for the address; the site got no request at all.
  EXPECT_TRUE(PumpUntil([&] { return Location(TMain::kSiteSlot) == Url(kLoginHandler); }))
      << Location(TMain::kSiteSlot);
  EXPECT_EQ(EvalIn(TMain::kSiteSlot, "document.body.innerText.indexOf('ようこそ') < 0"), "true");
  EXPECT_TRUE(sim.Posts().empty());
  EXPECT_TRUE(sim.Requests().empty());
}

}  // namespace
}  // namespace mirabo::e2e
