/*
 * Runs the version check as a chain of callbacks. Run creates a ClassInternet and opens the
 * release address, and Opened reads the whole answer. Read turns the answer into a release number
 * and compares it with kReleaseNumber. Finish writes the outcome to the status bar and frees the
 * fetch. A non-null inet_ marks a check in flight.
 */
#include "browser/update/version_check.h"

#include <climits>
#include <new>
#include <utility>

#include "text/hosts.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

constexpr char kAgent[] = "Mirabo";
constexpr char kReleasePath[] = "/Software/Mirabo.txt";
// Longer answers are no release number (an error page).
constexpr std::size_t kMaxAnswer = 16;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Blanks are trimmed at both ends before an optional sign: " +34\r\n" gives 34, while "3 4" and
// "-" give nullopt.
std::optional<int> ReleaseNumberFrom(std::string_view answer) {
  while (!answer.empty() && Blank(answer.front())) answer.remove_prefix(1);
  while (!answer.empty() && Blank(answer.back())) answer.remove_suffix(1);
  bool negative = false;
  if (!answer.empty() && (answer.front() == '-' || answer.front() == '+')) {
    negative = answer.front() == '-';
    answer.remove_prefix(1);
  }
  if (answer.empty()) return std::nullopt;
  long long value = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The digits stop past INT_MAX + 1, which keeps long long from overflowing and still lets
    // "-2147483648" through; the later range check rejects "+2147483648".
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

VersionCheck::VersionCheck(const Targets& targets, platform::Http* http, platform::Dialogs& dialogs,
                           std::string update_host)
    : t_(targets), http_(http), dialogs_(dialogs), update_host_(std::move(update_host)) {}

VersionCheck::~VersionCheck() = default;

void VersionCheck::Run() {
  if (t_.about_version) t_.about_version("Version 3.55");
  t_.main_window.SetCaption("Mirabo Version 3.55");
  // While a fetch is pending, a new run only refreshes the version texts above.
  if (inet_) return;
  try {
    inet_ = std::make_unique<ClassInternet>(http_);
  } catch (const std::bad_alloc&) {
    dialogs_.MessageBox("inet用メモリの確保に失敗しました。ソフトを終了させてください。"_sj,
                        "メモリ確保エラー::DoVersionCheckExecute("_sj);
    return;
  }
  if (!inet_->Open(kAgent)) {
    Finish("インターネットに接続できない為、ミラボの更新状況が取得できませんでした。"_sj);
    return;
  }
  inet_->OpenUrl(text::Hosts::Url(update_host_, kReleasePath), [this](bool ok) { Opened(ok); });
}

void VersionCheck::Opened(bool ok) {
  if (!ok) {
    Finish("サーバーに接続できない為、ミラボの更新状況が取得できませんでした。"_sj);
    return;
  }
  inet_->ReadAll([this](std::optional<std::string> answer) { Read(std::move(answer)); });
}

void VersionCheck::Read(std::optional<std::string> answer) {
  std::optional<int> release;
  // An answer longer than kMaxAnswer bytes is not parsed; it ends, like a failed read or a
  // non-number, in the same message.
  if (answer && answer->size() <= kMaxAnswer) release = ReleaseNumberFrom(*answer);
  if (!release) {
    Finish("ミラボの更新状況が取得できませんでした。"_sj);
  } else if (*release > kReleaseNumber) {
    Finish(
        "最新のミラボが公開されています。アドインパネルの< Grabbit >からダウンロードできます。"_sj);
  } else {
    Finish("ミラボは最新の状態です。"_sj);
  }
}

void VersionCheck::Finish(const std::string& status) {
  t_.status_bar.SetPanelText(0, status);
  // The fetch's last call back is this one's caller, which touches nothing of it after.
  inet_.reset();
}

void VersionCheck::ShowHowToGet() {
  dialogs_.MessageBox("画面左のアドインパネル < Grabbit >から取得できます。"_sj,
                      "最新版取得方法"_sj);
}

}  // namespace mirabo
