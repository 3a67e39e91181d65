#include "browser/presence/status_writer.h"

#include <algorithm>
#include <climits>

#include "browser/LoginForm.h"
#include "browser/OnlStatForm.h"
#include "browser/member/form_page.h"
#include "browser/presence/status_page.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

// WriteInterval minutes as a timer interval. 0 or less leaves the timer without a period;
// an interval longer than the timer can hold is the longest it can.
int IntervalMs(int minutes) {
  return static_cast<int>(std::min<long long>(static_cast<long long>(minutes) * 60000, INT_MAX));
}

}  // namespace

StatusWriter::StatusWriter(Program& program, TabSet& tabs, ui::Timer& stat_timer,
                           const StatusItems& items, ui::Action& delete_tab)
    : prog_(program), tabs_(tabs), timer_(stat_timer), items_(items), delete_tab_(delete_tab) {
  tabs_.AddObserver(*this);
}

StatusWriter::~StatusWriter() { tabs_.RemoveObserver(*this); }

void StatusWriter::SlotRemoved(int slot) {
  // Only the removal of the status tab itself loses it; one to its left moves it down.
  if (active_) slot_.SlotRemoved(slot);
}

platform::WebBrowser* StatusWriter::Browser() const {
  const int slot = slot_.index();
  if (!active_ || slot_.lost() || slot < 0 || slot >= TabSet::kPageLimit) return nullptr;
  return tabs_.slots()[slot];
}

void StatusWriter::Choose(int index) {
  constexpr int kSleep = TOnlStat::kSleepStatus;
  // Twins share their marks: the popup copies follow.
  const bool now = !items_[index]->checked();
  for (int i = 0; i < kStatuses; ++i) items_[i]->SetChecked(i == index && now);
  if (index != kSleep) items_[kSleep]->SetEnabled(false);
  if (now) {
    Begin(index);
    return;
  }
  // The chosen status clicked again: writing off, and its tab closes if it is still there.
  platform::WebBrowser* status = Browser();
  active_ = false;
  timer_.SetEnabled(false);
  if (status) {
    tabs_.Activate(*status);
    delete_tab_.Execute();
  }
  if (index == kSleep) items_[kSleep]->SetEnabled(false);
}

void StatusWriter::ChooseAsleep() {
  constexpr int kSleep = TOnlStat::kSleepStatus;
  for (int i = 0; i < kStatuses; ++i) items_[i]->SetChecked(i == kSleep);
  items_[kSleep]->SetEnabled(true);
  Begin(kSleep);
}

void StatusWriter::Begin(int index) {
  timer_.SetInterval(config::kStatusPostDue);
  index_ = index;
  if (Browser()) return;  // the running writer takes the new status at its next tick
  int slot = tabs_.FindBlankWB();
  if (slot < 0) {
    timer_.SetEnabled(false);
    return;
  }
  active_ = true;
  slot_.Set(slot);
  posts_without_code_ = 0;
  if (tabs_.OpenTab("about:blank", true, "StatusWriteBegin",
                    "致命的エラーが発生しました。直ちにソフトウェアを終了させてください。"_sj,
                    "メモリ確保エラー::StatusWriteBegin"_sj) < 0)
    return;
  timer_.SetEnabled(true);
}

void StatusWriter::Tick() {
  platform::WebBrowser* b = Browser();
  if (!b) {
    timer_.SetEnabled(false);
    return;
  }
  if (b->tag() == 1) return;  // the previous page is still on its way
  TOnlStat& settings = *prog_.OnlStat;
  const bool quick = avatar_code_.empty() && ++posts_without_code_ < config::kQuickPostsWithoutCode;
  timer_.SetInterval(quick ? config::kStatusPostDue : IntervalMs(settings.WriteInterval));
  const std::string action = text::Hosts::Url(prog_.hosts.app, "/logs/logs_insert_e.jsp");
  const std::string page =
      StatusPage(action, prog_.Login->UserID->text(), settings.StatusText(index_), avatar_code_);
  // The in-place write: over whatever the tab shows, normally the answer to the last post.
  b->Refresh();
  WriteFormPage(*b, page, action);
  b->SetTag(1);
}

void StatusWriter::ReadAvatarCode(platform::Document* document) {
  if (!document) return;
  const std::size_t count = document->ElementCount();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string outer = document->OuterHtml(i);
    if (RefusesPost(outer)) timer_.SetEnabled(false);
    // Every element is read: a later code replaces an earlier one.
    if (std::optional<std::string> code = AvatarCodeIn(outer)) avatar_code_ = *code;
  }
}

}  // namespace mirabo
