// The page watcher (the 60 ms tick, slower when all is quiet: shell/watcher_pace.h) and the frame
// scanner run on every completed document.
#include "browser/LoginForm.h"
#include "browser/MainForm.h"
#include "browser/PowerOffForm.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

void TMain::IdleTimerTimer() {
  const bool browsers_busy = CheckBrowsers();
  if (!IdleTimer.enabled()) return;  // a fixed browser could not be re-created
  addin_strip_->AutoHide();
  sleep_watch_->CursorWatch();
  template_keys_->CheckMarker();
  tab_set_->CountDownRetired();
  UpdatePageClose();
  // The count-down of the retired browser, and the shut-down count-down's window, which a
  // movement of the mouse closes at once, keep the pace too.
  watcher_pace_.Ticked(browsers_busy || tab_set_->retired() ||
                       (prog_.PowerOff && prog_.PowerOff->visible()));
}

bool TMain::CheckBrowsers() {
  // A browser with a busy mark is starting up or loading: its page may yet be lost. After a page
  // found lost, the next tick looks again at the slot it changed.
  bool busy = false;
  try {
    for (int slot = 0; slot < kPageLimit; ++slot) {
      platform::WebBrowser* b = tab_set_->slots()[slot];
      if (!b) continue;
      if (b->tag() != 0) busy = true;
      if (!b->GetDocument()) {
        if (b->tag() != 0) continue;  // still starting up
        busy = true;
        if (slot == kSiteSlot || slot == kHomeSlot) {
          if (!ReplaceFixedBrowser(slot)) {
            // Switched off before the box: its nested loop must not run further ticks.
            IdleTimer.SetEnabled(false);
            prog_.platform.dialogs.MessageBox(
                "致命的エラーが発生しました。直ちにソフトを終了させてください。"_sj,
                "メモリ確保エラー::IdleTimerTimer"_sj);
            return busy;
          }
        } else {
          // The entry that moves into this slot waits for the next tick.
          RemoveTab(slot);
        }
        continue;
      }
      if (slot > kHomeSlot) {
        ui::TabSheet* sheet = TabSet::SheetOf(b);
        if (sheet && sheet->caption().empty()) {
          std::string caption = CaptionFromAddress(b->LocationUrl());
          if (!caption.empty()) sheet->SetCaption(caption);
        }
      }
    }
  } catch (...) {
    static const std::string failure = "ミラボを再起動してください。::Error::IdleTimer"_sj;
    SB->SetPanelText(0, failure);
  }
  return busy;
}

bool TMain::ReplaceFixedBrowser(int slot) {
  ui::TabSheet* sheet = TabSet::SheetOf(tab_set_->slots()[slot]);
  // The replacement is made before the old browser goes, so a failure leaves the slot holding
  // a browser rather than nothing.
  platform::WebBrowser* b = tab_set_->CreateBrowser(sheet, Set::Full);
  if (!b) return false;
  tab_set_->ReplaceBrowser(slot, b);
  if (slot == kSiteSlot) WB2 = b;
  if (slot == kHomeSlot) WB3 = b;
  b->Navigate("about:blank");
  if (sheet == TabSheetMyHome) b->Navigate(MemberHomepage());
  return true;
}

void TMain::ScanFrames(platform::Document* document) {
  static const std::string chat_button = "<INPUT TYPE='SUBMIT' NAME='XXXX' VALUE='発言' ALT=''>"_sj;
  if (!document) return;
  const int frames = document->FrameCount();
  for (int f = 0; f < frames; ++f) {
    platform::Document* doc = nullptr;
    auto access = document->Frame(f, &doc);
    if (access == platform::Document::FrameAccess::NoWindow) return;
    if (access != platform::Document::FrameAccess::Ok || !doc) continue;
    ScanFrames(doc);  // nested frames before their parents' elements
    const std::size_t count = doc->ElementCount();
    if (count == 0) continue;
    bool button_missing = true;
    for (int pass = 0; pass < 2; ++pass) {
      bool done = false;
      for (std::size_t i = 0; i < count && !done; ++i) {
        const std::string tag = doc->TagName(i);
        if (tag == "INPUT") {
          const std::string outer = doc->OuterHtml(i);
          if (pass == 1 && button_missing && outer.find("chatctrl") != std::string::npos) {
            doc->SetOuterHtml(i, outer + chat_button);
            done = true;
          } else if (outer.find("XXXX") != std::string::npos) {
            button_missing = false;
          }
        }
        // While a walk collects, every link of a framed document may name a member to greet.
        if (pass == 0 && tag == "A" && walkthrough_->Collecting())
          walkthrough_->CollectWalkID(doc->OuterHtml(i));
      }
      if (done) break;
    }
  }
}

}  // namespace mirabo
