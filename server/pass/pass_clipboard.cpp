// The copy of an item's ID or password to the desktop clipboard, so it can
// be pasted elsewhere without ever being shown in a page, and its clearing
// a while later.
#include "platform/clipboard.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/wipe.h"
#include "server/pass/clipboard_text.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_system.h"

namespace {

// "id", "pass" or "idpass".
constexpr size_t kChoiceLimit = 11;

constexpr char kNotCopied[] =
    "\r\n<p>クリップボードにコピーできませんでした。何もコピーされていません。</p>"
    "\r\n<p>コピーには、クリップボードを扱うプログラムが要ります。Wayland のデスクトップでは wl-copy"
    "（パッケージ wl-clipboard）、X のデスクトップでは xclip か xsel をインストールしてください。"
    "ほかのプログラムを使うときは、Quintabelle を --clipboard-command で、コピーする文字を受け取る"
    "プログラムを指定して起動し直してください。</p>";

}  // namespace

int PassSystem::CopyToClipboard(const std::string& params, RequestInfo& request) {
  // Only a GET is answered with no content; the buttons send one.
  if (request.method != "GET") return 0;
  std::string what, hash;
  const PassFolder* folder = FindLinkedFolder(params, hash);
  if (folder == nullptr || !ReadField(params, "obj", kChoiceLimit, true, false, what)) return 0;
  size_t found = FindItem(*folder, hash);
  if (found == folder->items.size()) return 0;
  const PassItem* item = &folder->items[found];
  std::string text;
  WipeOnExit wipeText(text);
  if (what == "id")
    text = item->ID;
  else if (what == "pass")
    text = item->Password;
  else if (what == "idpass")
    text = item->ID + item->Password;
  else
    return 0;
  // The copy runs on while other requests are served; this answer waits for
  // it and becomes "no content" when it succeeds.
  if (PutClipboardText(text)) copyToTell_ = copyNumber_;
  // The answer when nothing reached a clipboard: the page says so and what
  // to install, with the way back to the item.
  std::string back = "\r\n<p><a href=\"./" + EscapeHtml(ReturnPageName(request)) +
                     "?system=Pass&mode=PreviewItems&dir=" + EscapeHtml(folder->id) + "#" + EscapeHtml(item->Hash) +
                     "\">アイテムの一覧に戻る</a></p>";
  request.pageTellsFailure = true;
  return WriteMessagePage(request, kNotCopied + back);
}

bool PassSystem::PutClipboardText(std::string_view text) {
  std::optional<std::string> utf8 = ClipboardText(text);
  if (!utf8) return false;
  WipeOnExit wipeUtf8(*utf8);
  // The text waits to be cleared once copied; an earlier one is no longer
  // looked for, and a clearing under way gives way to the copy.
  WipeString(clipboardHeld_);
  clipboardClearAtMs_ = -1;
  clipboardHeld_.swap(*utf8);
  ++copyNumber_;
  copyStartedMs_ = monotonicMs();
  copying_ = clipboardTask_.StartCopy(clipboardHeld_, clipboardCommand, copyStartedMs_);
  copyOutcome_ = copying_ ? -1 : 0;
  if (!copying_) WipeString(clipboardHeld_);
  return copying_;
}

bool PassSystem::PollClipboardTask(int64_t nowMs) {
  platform::ClipboardTask::State state = clipboardTask_.Check(nowMs);
  if (state == platform::ClipboardTask::State::Running) return true;
  if (state == platform::ClipboardTask::State::Idle || !copying_) return false;
  copying_ = false;
  bool copied = state == platform::ClipboardTask::State::Succeeded;
  copyOutcome_ = copied ? 1 : 0;
  if (copied && clipboardClearSeconds > 0)
    clipboardClearAtMs_ = copyStartedMs_ + int64_t{clipboardClearSeconds} * 1000;
  else
    WipeString(clipboardHeld_);
  return false;
}

int PassSystem::CopyOutcome(uint64_t number) {
  if (number != copyNumber_) return 0;
  PollClipboardTask(monotonicMs());
  return copyOutcome_;
}

int64_t PassSystem::RunClipboardTimer(int64_t nowMs) {
  if (PollClipboardTask(nowMs)) return kClipboardPollMs;
  if (clipboardClearAtMs_ < 0) return -1;
  if (nowMs < clipboardClearAtMs_) return clipboardClearAtMs_ - nowMs;
  // Once: a clipboard that cannot be reached now is not tried again. The
  // helper runs on its own; the text goes from here at once.
  bool started = clipboardTask_.StartClear(clipboardHeld_, clipboardCommand, nowMs);
  WipeString(clipboardHeld_);
  clipboardClearAtMs_ = -1;
  return started && PollClipboardTask(nowMs) ? kClipboardPollMs : -1;
}

void PassSystem::ForgetClipboard() {
  // At the stop a copy under way may still have reached the clipboard.
  bool copying = copying_;
  clipboardTask_.End();
  copying_ = false;
  if (copying && clipboardClearSeconds > 0) clipboardClearAtMs_ = 0;
  if (clipboardClearAtMs_ < 0) return;
  // Once: a clipboard that cannot be reached now is not tried again.
  platform::ClearClipboardText(clipboardHeld_, clipboardCommand);
  WipeString(clipboardHeld_);
  clipboardClearAtMs_ = -1;
}
