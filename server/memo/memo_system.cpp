#include "server/memo/memo_system.h"

#include <ctime>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/notify.h"
#include "server/core/bounded_param.h"
#include "server/core/command_error.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/mode_table.h"
#include "server/core/params.h"
#include "server/memo/memo_name.h"

namespace {

constexpr size_t kModeLimit = 15;
// The memo page reads the requested page's head with a shorter line limit.
constexpr size_t kMemoPageLineLimit = 1023;

// The reasons a memo is not saved, shown on the error page.
constexpr char kNameMissing[] = "メモの名前が空です。名前を入力してから、もう一度「記入」を押してください。";
constexpr char kNameTooLong[] = "メモの名前が長すぎます（255バイトまで）。短い名前にしてください。";
constexpr char kNameNotPlain[] =
    "メモの名前に「\\」「/」「:」は使えません。メモはこのポータルのフォルダーにだけ保存されます。";
constexpr char kTextMissing[] = "メモの本文が送られてきませんでした。";
constexpr char kNotWritten[] =
    "メモのファイルに書き込めませんでした。同じ名前のフォルダーがないか、ディスクの空きと書き込みの権限を確かめてください。";

constexpr char kDeleteNameMissing[] = "削除するメモの名前が送られてきませんでした。";
constexpr char kNotAMemo[] =
    "このファイルはメモではないため削除できません。削除できるのは、このフォルダーにある名前に .txt を含むファイルだけです。";
constexpr char kMemoMissing[] = "削除するメモが見つかりません。すでに削除されたか、名前が変わった可能性があります。";
constexpr char kNotDeleted[] = "メモのファイルを削除できませんでした。ファイルとフォルダーの権限を確かめてください。";
// The name field of the delete form: a name is at most kMemoNameLimit
// bytes, each of which may arrive as three.
constexpr size_t kEncodedNameLimit = 3 * kMemoNameLimit;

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
const char* NameProblem(std::string_view params) {
  std::string encoded;
  if (!ReadBoundedParam(params, "subject", 8, kMemoNameLimit, encoded)) return kNameTooLong;
  return encoded.empty() ? kNameMissing : kNameNotPlain;
}

bool IsMemoFile(const platform::DirEntry& entry) {
  return !entry.isDirectory && !entry.isHidden && entry.name.find(".txt") != std::string::npos;
}

// The memo text: from behind the first "comment=" to the end of the
// parameters, "&" and all, form-decoded.
std::optional<std::string> PostedMemoText(std::string_view params) {
  size_t at = params.find("comment");
  if (at == std::string_view::npos) return std::nullopt;
  size_t start = at + 8;
  if (start > params.size()) return std::string();
  return DecodeFormValue(params.substr(start));
}

}  // namespace

int MemoSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  // The memo page posts "rewrite" with the same fields as the new-memo
  // form: it is saved the same way.
  static constexpr ModeEntry<MemoSystem> kModes[] = {
      {"regist", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.SaveMemo(p, r); }, true},
      {"rewrite", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.SaveMemo(p, r); }, true},
      {"show", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.WriteMemoPage(p, r); }},
      {"del", [](MemoSystem& m, const std::string& p, RequestInfo& r) { return m.DeleteMemo(p, r); }, true},
  };
  std::string mode;
  if (!ReadBoundedParam(params, "mode", 5, kModeLimit, mode) || mode.empty()) return 0;
  return RunMode(kModes, mode, *this, params, request);
}

void MemoSystem::WriteMemoListBlock(std::string& out, const std::string& pageName) {
  bool listed = false;
  for (const platform::DirEntry& entry : platform::ListDirectory(".")) {
    if (!IsMemoFile(entry)) continue;
    std::string name = EscapeHtml(entry.name);
    out.append("<a href=\"./").append(pageName).append("?system=Memo&mode=show&name=").append(name);
    out.append("\" target=\"_blank\">").append(name).append("</a><br>\r\n");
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

int MemoSystem::SaveMemo(const std::string& params, RequestInfo& request) {
  std::optional<std::string> text = PostedMemoText(params);
  std::optional<std::string> name = ReadMemoName(params, "subject", 8);
  if (!name) return RefuseCommand(request, NameProblem(params), text.value_or(""));
  if (!text) return RefuseCommand(request, kTextMissing);
  // Written whole or not at all: a failed save keeps the previous memo.
  if (!platform::WriteFileAtomic(*name, *text)) return FailCommand(request, kNotWritten, *text);
  platform::ShowMessage("メモを保存しました。");
  return 1;
}

int MemoSystem::WriteMemoPage(const std::string& params, RequestInfo& request) {
  std::optional<std::string> name = ReadMemoName(params, "name", 5);
  if (!name) return 0;
  std::string page;
  if (!StartGeneratedPage(page, request, kMemoPageLineLimit, false)) return 0;
  std::string text;
  if (!platform::ReadWholeFile(*name, text)) return 0;  // regular files only
  page.append("\r\n<form method=\"POST\" action=\"./").append(ReturnPageName(request)).append("\">\r\n");
  page.append("<input type=hidden name=system value=\"Memo\">\r\n");
  page.append("<input type=hidden name=mode value=\"rewrite\">\r\n");
  page.append("<input type=text   name=subject size=100 value=\"").append(EscapeHtml(*name));
  page.append("\" class=\"input_form\">\r\n");
  page.append("<input type=submit value=\"編集\" class=\"input_form\">\r\n");
  page.append("<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">");
  page.append(EscapeTextArea(text));
  page.append("</textarea>\r\n").append("</form>\r\n");
  AppendDeleteForm(page, ReturnPageName(request), *name);
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int MemoSystem::DeleteMemo(const std::string& params, RequestInfo& request) {
  // The browser form-encodes the name ("+" for a blank, "%2B" for "+"),
  // so it is decoded as a form value to name the very file shown.
  std::string encoded;
  if (!ReadBoundedParam(params, "name", 5, kEncodedNameLimit, encoded) || encoded.empty())
    return RefuseCommand(request, kDeleteNameMissing);
  std::string name = DecodeFormValue(encoded);
  if (name.size() > kMemoNameLimit || !IsDeletableMemoName(name)) return RefuseCommand(request, kNotAMemo);
  if (!platform::IsRegularFile(name)) return RefuseCommand(request, kMemoMissing);
  if (!platform::RemoveFile(name)) return FailCommand(request, kNotDeleted);
  return 1;
}
