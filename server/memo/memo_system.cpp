#include "server/memo/memo_system.h"

#include <ctime>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/file.h"
#include "server/core/bounded_param.h"
#include "server/core/command_error.h"
#include "server/core/form_field.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/mode_table.h"
#include "server/core/page_links.h"
#include "server/core/params.h"
#include "server/core/portable_name.h"
#include "server/memo/memo_name.h"

namespace {

constexpr size_t kModeLimit = 15;
// The memo page reads the requested page's head with a shorter line limit.
constexpr size_t kMemoPageLineLimit = 1023;

// The reasons a memo is not saved, shown on the error page.
constexpr char kNameMissing[] = "メモの名前が空です。名前を入力してから、もう一度「記入」を押してください。";
constexpr char kNameTooLong[] =
    "メモの名前が長すぎます（「.txt」を除いて、漢字やかななら 83 文字、半角の英数字なら 251 文字まで）。短い名前にしてください。";
constexpr char kNameNotPlain[] =
    "メモの名前に「\\」「/」「:」や制御文字は使えません。「.」で始まる名前も使えません。メモはこのポータルのフォルダーにだけ保存されます。";
constexpr char kNoFreeName[] = "同じ名前のメモが多すぎて、空いている名前が見つかりません。別の名前にしてください。";
constexpr char kTextMissing[] = "メモの本文が送られてきませんでした。";
constexpr char kNotWritten[] =
    "メモのファイルに書き込めませんでした。同じ名前のフォルダーがないか、ディスクの空きと書き込みの権限を確かめてください。";

constexpr char kOldNameKept[] =
    "メモを新しい名前で保存しましたが、元の名前のファイルを削除できませんでした。不要なら削除してください。";

// What a save or a delete did, shown on the page that follows.
std::string Quoted(std::string_view name) { return "「" + EscapeHtml(name) + "」"; }
std::string SavedNotice(const std::optional<std::string>& opened, const std::string& subject,
                        const std::string& target) {
  std::string notice;
  if (opened && *opened != target)
    notice = "メモの名前を" + Quoted(*opened) + "から" + Quoted(target) + "に変えて保存しました。";
  else
    notice = "メモ" + Quoted(target) + "を保存しました。";
  if (target != subject) notice += "同じ名前のメモがあるため、" + Quoted(target) + "としました。";
  return notice;
}

constexpr char kDeleteNameMissing[] = "削除するメモの名前が送られてきませんでした。";
constexpr char kNotAMemo[] =
    "このファイルはメモではないため削除できません。削除できるのは、このフォルダーにある名前が .txt で終わるファイルだけです。";
constexpr char kMemoMissing[] = "削除するメモが見つかりません。すでに削除されたか、名前が変わった可能性があります。";
constexpr char kNotDeleted[] = "メモのファイルを削除できませんでした。ファイルとフォルダーの権限を確かめてください。";

// The 削除 button of the memo page: a post of the memo's name, sent only
// once the user has confirmed it.
void AppendDeleteForm(std::string& page, const std::string& pageName, const std::string& name) {
  page.append("<form method=\"POST\" action=\"./").append(pageName).append("\"");
  page.append(" onsubmit=\"return confirm('このメモを削除しますか？');\">\r\n");
  page.append("<input type=hidden name=system value=\"Memo\">\r\n");
  page.append("<input type=hidden name=mode value=\"del\">\r\n");
  page.append("<input type=hidden name=name value=\"").append(EscapeHtml(name)).append("\">\r\n");
  page.append("<input type=submit value=\"削除\" class=\"input_form\">\r\n");
  page.append("</form>\r\n");
}

// Why the posted subject was not taken as a memo name.
std::string NameProblem(std::string_view params) {
  std::optional<std::string_view> encoded = FormField(params, "subject");
  if (!encoded || encoded->empty()) return kNameMissing;
  std::string name = DecodeFormValue(*encoded);
  if (IsMemoNameTooLong(name)) return kNameTooLong;
  // A plain name that Windows could not hold.
  if (IsMemoFileName(name + ".txt") && !IsPortableFileName(name + ".txt")) return kNotPortableName;
  return kNameNotPlain;
}

// The refused subject as sent, for the error page beside the reason.
std::string RefusedName(std::string_view params) {
  std::optional<std::string_view> encoded = FormField(params, "subject");
  if (!encoded || encoded->empty()) return {};
  return "（送られた名前：「" + DecodeFormValue(*encoded) + "」）";
}

// The memo text: the field "comment", which the forms send last, to the
// end of the parameters, "&" and all, form-decoded.
std::optional<std::string> PostedMemoText(std::string_view params) {
  std::optional<std::string_view> text = LastFormField(params, "comment");
  if (!text) return std::nullopt;
  return DecodeFormValue(*text);
}

// Where a save goes: the memo page ("rewrite") replaces the memo it was
// opened for, whose name it posts as "name", when the subject still names
// it; every other save takes a name no file has yet.
std::optional<std::string> SaveTarget(const std::optional<std::string>& opened, const std::string& subject) {
  if (opened == subject) return subject;
  return FreeMemoName(subject);
}

}  // namespace

int MemoSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  // The memo page posts "rewrite" with the fields of the new-memo form and
  // the name of the memo it shows.
  static constexpr ModeEntry<MemoSystem> kModes[] = {
      {"regist", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.SaveMemo(p, r, false); }, true},
      {"rewrite", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.SaveMemo(p, r, true); }, true},
      {"show", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.WriteMemoPage(p, r); }},
      {"del", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.DeleteMemo(p, r); }, true},
  };
  std::string mode;
  if (!ReadBoundedParam(params, "mode", 5, kModeLimit, mode) || mode.empty()) return 0;
  return RunMode(kModes, mode, *this, params, request);
}

void MemoSystem::AppendNotice(std::string& out) {
  if (notice_.empty()) return;
  out.append("<p class=\"qb_notice\"><b>").append(notice_).append("</b></p>\r\n");
  notice_.clear();
}

void MemoSystem::WriteMemoListBlock(std::string& out, const std::string& pageName) {
  AppendNotice(out);
  bool listed = false;
  for (const platform::DirEntry& entry : folder_.Current()) {
    if (!IsMemoFile(entry)) continue;
    out.append("<a href=\"./").append(pageName).append("?system=Memo&mode=show&name=");
    // Encoded whole, so "&", "%", "#", "+" and blanks come back as sent.
    out.append(EncodeFormValue(entry.name));
    out.append("\" target=\"_blank\">").append(EscapeHtml(entry.name)).append("</a><br>\r\n");
    listed = true;
  }
  if (!listed) out.append("<p>現在保存されたメモはありません。</p>");
}

void MemoSystem::WriteMemoFormBlock(std::string& out, const std::string& pageName) {
  std::tm now{};
  platform::ToLocalTime(platform::Now(), now);
  out.append("\r\n<form method=\"POST\" action=\"./").append(pageName).append("\">\r\n");
  out.append("<input type=hidden name=system value=\"Memo\">\r\n");
  out.append("<input type=hidden name=mode value=\"regist\">\r\n<p>");
  out.append("<input type=text   name=subject size=100 value=\"無題");
  out.append(platform::FormatTime("%m月%d日[%H時%M分]", now));
  out.append(".txt\"  class=\"input_form\">\r\n");
  out.append("<input type=submit value=\"記入\"  class=\"input_form\"></p>\r\n");
  out.append("<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">");
  out.append(platform::FormatTime("%y/%m/%d(%a) %H:%M:%S", now));
  out.append("</textarea>\r\n");
  out.append("</form>\r\n");
}

int MemoSystem::SaveMemo(const std::string& params, RequestInfo& request, bool fromMemoPage) {
  std::optional<std::string> text = PostedMemoText(params);
  std::optional<std::string> subject = ReadMemoSubject(params, "subject");
  if (!subject) return RefuseCommand(request, NameProblem(params) + RefusedName(params), text.value_or(""));
  if (!text) return RefuseCommand(request, kTextMissing);
  // The memo the page was opened for: under a changed subject it is renamed.
  std::optional<std::string> opened = fromMemoPage ? ReadMemoName(params, "name") : std::nullopt;
  std::optional<std::string> target = SaveTarget(opened, *subject);
  if (!target) return RefuseCommand(request, kNoFreeName, *text);
  // Written whole or not at all: a failed save keeps the previous memo.
  if (!platform::WriteFileAtomic(*target, *text)) return FailCommand(request, kNotWritten, *text);
  notice_ = SavedNotice(opened, *subject, *target);
  // The old name goes only once the text is safe under the new one.
  if (opened && *opened != *target && platform::IsRegularFile(*opened) && !platform::RemoveFile(*opened))
    notice_ = kOldNameKept;
  // The memo page's save comes back to the memo page, under its address
  // (when that fits the address the server takes; else to the page).
  std::string memoPage = request.filePath + "?system=Memo&mode=show&name=" + EncodeFormValue(*target);
  if (fromMemoPage && memoPage.size() < RequestInfo::kFilePathCapacity) request.SetFilePath(memoPage);
  return 1;
}

int MemoSystem::WriteMemoPage(const std::string& params, RequestInfo& request) {
  std::optional<std::string> name = ReadMemoName(params, "name");
  if (!name) return 0;
  std::string page;
  if (!StartGeneratedPage(page, request, kMemoPageLineLimit, false)) return 0;
  std::string text;
  if (!platform::ReadWholeFile(*name, text)) return 0;  // regular files only
  AppendCloseLink(page, ReturnPageName(request));
  AppendNotice(page);
  page.append("\r\n<form method=\"POST\" action=\"./").append(ReturnPageName(request)).append("\">\r\n");
  page.append("<input type=hidden name=system value=\"Memo\">\r\n");
  page.append("<input type=hidden name=mode value=\"rewrite\">\r\n");
  // The memo the page shows, so its save replaces this memo and no other.
  page.append("<input type=hidden name=name value=\"").append(EscapeHtml(*name)).append("\">\r\n");
  page.append("<input type=text   name=subject size=100 value=\"").append(EscapeHtml(*name));
  page.append("\" class=\"input_form\">\r\n");
  page.append("<input type=submit value=\"編集\" class=\"input_form\">\r\n");
  // A browser drops one line break right after the start tag: this one,
  // not the text's own first line break.
  page.append("<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">\r\n");
  page.append(EscapeTextArea(text));
  page.append("</textarea>\r\n").append("</form>\r\n");
  AppendDeleteForm(page, ReturnPageName(request), *name);
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int MemoSystem::DeleteMemo(const std::string& params, RequestInfo& request) {
  std::optional<std::string_view> encoded = FormField(params, "name");
  if (!encoded || encoded->empty()) return RefuseCommand(request, kDeleteNameMissing);
  // Only a memo file is removed, whatever name a hand-made post carries.
  std::optional<std::string> name = ReadMemoName(params, "name");
  if (!name) return RefuseCommand(request, kNotAMemo);
  if (!platform::IsRegularFile(*name)) return RefuseCommand(request, kMemoMissing);
  if (!platform::RemoveFile(*name)) return FailCommand(request, kNotDeleted);
  notice_ = "メモ" + Quoted(*name) + "を削除しました。";
  return 1;
}
