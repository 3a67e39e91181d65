/*
 * Tells the sleep watch what happened beyond Mirabo's windows. LastStretch judges the minute just
 * past from the pointer's reach and the desktop's idle time. InputDuring polls during a
 * count-down, and looked_ms_ marks its last look.
 */
#include "browser/presence/desktop_activity.h"

#include <optional>

#include "config.h"

namespace mirabo {

DesktopActivity::Stretch DesktopActivity::LastStretch(std::int64_t length_ms) {
  if (pointer_.SeesWholeDesktop()) return Stretch::Still;
  const std::optional<std::int64_t> idle = idle_ ? idle_->IdleMs() : std::nullopt;
  if (!idle) return Stretch::Unseen;
  return *idle >= length_ms ? Stretch::Still : Stretch::Active;
}

bool DesktopActivity::InputDuring(bool running) {
  if (!running || pointer_.SeesWholeDesktop()) {
    looked_ms_ = -1;
    return false;
  }
  const std::int64_t now = clock_.NowMs();
  if (looked_ms_ < 0) {
    looked_ms_ = now;
    return false;
  }
  const std::int64_t since = now - looked_ms_;
  if (since < config::kCountDownDesktopLookMs) return false;
  looked_ms_ = now;
  const std::optional<std::int64_t> idle = idle_ ? idle_->IdleMs() : std::nullopt;
  // Idle time shorter than the gap means input came after the last look: idle 300 ms against a
  // 1000 ms gap gives true. An unknown idle time gives false.
  return idle && *idle < since;
}

}  // namespace mirabo
