#include "platform/request_gate.h"

#include <algorithm>
#include <utility>

#include "config.h"

namespace platform {

RequestGate::~RequestGate() {
  for (Lane* lane : lanes_)
    if (lane->guard_ && scheduler_) scheduler_->RemoveTimer(lane->guard_);
}

void RequestGate::Open() {
  // A held request only starts loading here, so no browser comes or goes meanwhile; a lane
  // that went all the same is skipped.
  const std::vector<Lane*> lanes = lanes_;
  for (Lane* lane : lanes)
    if (std::find(lanes_.begin(), lanes_.end(), lane) != lanes_.end()) lane->RunHeld();
}

RequestGate::Lane::Lane(RequestGate& gate, std::function<void(const std::string&)> load,
                        std::function<void()> reload)
    : gate_(gate), load_(std::move(load)), reload_(std::move(reload)) {
  gate_.lanes_.push_back(this);
}

RequestGate::Lane::~Lane() {
  std::erase(gate_.lanes_, this);
  held_ = Held::None;
  EndSubmission();
}

bool RequestGate::Lane::OthersSubmitting() const {
  return gate_.submitting_ - (submitting_ ? 1 : 0) > 0;
}

bool RequestGate::Lane::Hold(const std::string& url) {
  if (!OthersSubmitting()) {
    held_ = Held::None;
    return false;
  }
  held_ = Held::Load;
  held_url_ = url;
  return true;
}

RequestGate::Refresh RequestGate::Lane::AskRefresh() {
  if (written_ != Written::None) return Refresh::Ignored;
  if (!OthersSubmitting()) return Refresh::Go;
  if (held_ == Held::None) held_ = Held::Reload;  // a load that waits already wins
  return Refresh::Held;
}

void RequestGate::Lane::Moved() {
  written_ = Written::None;
  EndSubmission();
}

void RequestGate::Lane::Write(WrittenPage kind) {
  held_ = Held::None;
  EndSubmission();
  written_ = Written::Shown;
  if (kind == WrittenPage::Login) BeginSubmission();
}

void RequestGate::Lane::Submitted() {
  if (written_ == Written::Shown) written_ = Written::Posted;
}

void RequestGate::Lane::Committed() {
  switch (written_) {
    case Written::Shown:
      // The written page, or a page begun before it: the answer comes after the submission.
      break;
    case Written::Posted:
      written_ = Written::Answered;
      // The site has answered (its cookies are set): what waited for it goes ahead.
      EndSubmission();
      break;
    case Written::Answered:
      written_ = Written::None;
      break;
    case Written::None:
      break;
  }
}

void RequestGate::Lane::Ended() { EndSubmission(); }

void RequestGate::Lane::BeginSubmission() {
  if (submitting_) return;
  submitting_ = true;
  ++gate_.submitting_;
  // A site that never answers holds nothing for long.
  if (gate_.scheduler_)
    guard_ = gate_.scheduler_->AddTimer(config::kSubmissionGuardMs, [this] { EndSubmission(); });
}

void RequestGate::Lane::EndSubmission() {
  if (!submitting_) return;
  submitting_ = false;
  if (guard_ && gate_.scheduler_) gate_.scheduler_->RemoveTimer(guard_);
  guard_ = 0;
  if (--gate_.submitting_ == 0) gate_.Open();
}

void RequestGate::Lane::RunHeld() {
  const Held held = held_;
  held_ = Held::None;
  if (held == Held::Load)
    load_(held_url_);
  else if (held == Held::Reload && written_ == Written::None)
    reload_();
}

}  // namespace platform
