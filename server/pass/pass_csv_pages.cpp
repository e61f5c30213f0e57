// Moving items out of and into the store as CSV: the page with both
// forms, the export (after the root password is given again), and the
// preview of an import. The import's adding is a command (pass_commands).
#include <sodium.h>

#include <algorithm>

#include "server/core/command_error.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/params.h"
#include "server/core/wipe.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

namespace {

// The limit passed to GetParam when the retyped root password is read from the export form.
constexpr size_t kRootPassCapacity = 256;
// An export of thousands of items stays far below this.
constexpr size_t kImportFileLimit = 4 * 1024 * 1024;
// The name of the file input on the CSV page and the upload that PreviewImport looks for; the two
// must match.
constexpr char kImportField[] = "csvfile";
constexpr char kExportName[] = "quintabelle-passwords.csv";

constexpr char kExportWarning[] =
    "<p><b>書き出したファイルは暗号化されていません。</b>開ける人には、すべての ID とパスワードが"
    "そのまま読めます。ほかのパスワード管理に読み込ませたら、すぐに削除してください"
    "（ごみ箱や同期フォルダ、バックアップにも残さないでください）。</p>\r\n";

// The counts shown before adding, so the user can check them before any folder is made.
std::string CountLine(size_t items, size_t folders, size_t newFolders) {
  return "<p>読み込めるアイテム: " + std::to_string(items) + " 件（フォルダ " + std::to_string(folders) +
         " 個、うち新しく作るフォルダ " + std::to_string(newFolders) + " 個）</p>\r\n";
}

}  // namespace

// Checks a password the same way the login does. With a store key, the key is derived again from
// the store's parameters and salt and compared. Without one, the digest is compared against
// rootDigest.
bool PassSystem::IsRootPassword(std::string_view password) {
  if (storeKey.IsSet()) {
    // The same derivation as the login's, with the store's salt.
    StoreKey check;
    return check.Derive(password, storeKey.Params(), storeKey.Salt()) && check.SameKey(storeKey);
  }
  // Wiped on exit because the digest can stand in for the password.
  std::string digest;
  WipeOnExit wipeDigest(digest);
  // Gives false on an empty rootDigest, a failed digest or a size mismatch. Otherwise the bytes
  // are compared with sodium_memcmp, whose time does not depend on where they differ.
  return !rootDigest.empty() && makeDigest(password, digest) && digest.size() == rootDigest.size() &&
         sodium_memcmp(digest.data(), rootDigest.data(), digest.size()) == 0;
}

// Builds one page with both forms. Export posts to ExportCsv with the password retyped; import
// uploads a file to ImportCsv, which is answered by PreviewImport.
int PassSystem::WriteCsvPage(const std::string&, RequestInfo& request) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  std::string page = ReturnPageName(request);
  out.append("\r\n<h2>[CSV の書き出し]</h2>\r\n");
  out.append(
      "<p>すべてのアイテムを KeePassXC が読み込める CSV（UTF-8、列は Group, Title, Username, Password, URL, "
      "Notes）に書き出します。アイコンは書き出しません。</p>\r\n");
  out.append(kExportWarning);
  WriteFormStart(out, page, "ExportCsv");
  out.append(
      "<p>確かめのため、パスワード管理のパスワードをもう一度入力してください: "
      "<input type=password name=rootpass size=15 class=\"input_form\">\r\n"
      "<input type=submit value=\"書き出す\" class=\"input_form\"></p></form>\r\n");
  out.append("\r\n<h2>[CSV の読み込み]</h2>\r\n");
  out.append(
      "<p>KeePassXC（列 Group, Title, Username, Password, URL, Notes）か Bitwarden の CSV を読み込み、"
      "アイテムを追加します（今あるものは書き換えません）。追加する前に、件数と読めない行を確かめられます。</p>\r\n");
  // This form is written by hand rather than with WriteFormStart, because a file upload needs
  // multipart/form-data.
  out.append("<form method=\"POST\" action=\"./").append(page).append("\" enctype=\"multipart/form-data\">\r\n");
  out.append("<input type=hidden name=system value=\"Pass\">\r\n<input type=hidden name=mode value=\"ImportCsv\">\r\n");
  out.append("<p><input type=file name=").append(kImportField).append(" accept=\".csv,text/csv\">\r\n");
  out.append("<input type=submit value=\"読み込む\" class=\"input_form\"></p></form>\r\n");
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

int PassSystem::ExportCsv(const std::string& params, RequestInfo& request) {
  // A password in an address would stay in the browser's history.
  if (request.method != "POST") return 0;
  std::string back = "<p><a href=\"./" + EscapeHtml(ReturnPageName(request)) + "?system=Pass&mode=ShowCsv\">戻る</a></p>";
  // The same pause as the login's: this form is another way to try.
  if (LoginPauseLeftMs() > 0)
    return WriteMessagePage(request, "\r\n<p>パスワードの誤りが続いたため、少しの間止めています。しばらくしてから、"
                                     "もう一度お試しください。</p>" + back);
  std::string password = GetParam(params, "rootpass", 9, kRootPassCapacity);
  WipeOnExit wipePassword(password);
  // An empty field is checked as initialRootPassword.
  if (!IsRootPassword(password.empty() ? initialRootPassword : password)) {
    // Counted like a wrong login, so repeated misses here lead to the same pause.
    CountWrongLogin();
    return WriteMessagePage(request, "\r\n<p>パスワードが違います。書き出しませんでした。</p>" + back);
  }
  wrongLogins = 0;
  // The file goes out as a download and is never shown in a page.
  request.downloadContent = WriteItemsCsv(folders);
  request.downloadName = kExportName;
  return 1;
}

int PassSystem::PreviewImport(const std::string&, RequestInfo& request) {
  // Cleared first, so a refused or failed upload leaves nothing for a later ImportAdd to add.
  importPending_.clear();
  const UploadedFile* file = nullptr;
  // If several uploads carry this field name, the last one is taken.
  for (const UploadedFile& upload : request.uploads)
    if (upload.field == kImportField) file = &upload;
  if (file == nullptr || file->content.empty())
    return RefuseCommand(request, "読み込む CSV ファイルを選んでください。");
  if (file->content.size() > kImportFileLimit)
    return RefuseCommand(request, "ファイルが大きすぎます（4 MiB まで）。");
  CsvImport csv = ReadItemsCsv(file->content);
  if (!csv.refusal.empty()) return RefuseCommand(request, csv.refusal);
  std::vector<std::string> names;
  size_t newFolders = 0;
  // Folders are matched by name, as FinishImport matches them. For example, rows in Mail, Mail and
  // Bank, with Mail already in the store, give 2 folders, of which 1 is new.
  for (const CsvItem& row : csv.items) {
    if (std::find(names.begin(), names.end(), row.folder) != names.end()) continue;
    names.push_back(row.folder);
    bool exists = std::any_of(folders.begin(), folders.end(), [&](const PassFolder& f) { return f.name == row.folder; });
    if (!exists) ++newFolders;
  }
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  std::string page = ReturnPageName(request);
  out.append("\r\n<h2>[CSV の読み込み]</h2>\r\n");
  out.append(CountLine(csv.items.size(), names.size(), newFolders));
  if (!csv.problems.empty()) {
    out.append("<p>読めない行: ").append(std::to_string(csv.problems.size())).append(" 行（追加しません）</p>\r\n<ul>\r\n");
    for (const CsvProblem& p : csv.problems)
      out.append("<li>").append(std::to_string(p.line)).append(" 行目: ").append(EscapeHtml(p.reason)).append("</li>\r\n");
    out.append("</ul>\r\n");
  }
  // The add button appears only when at least one row can be taken.
  if (!csv.items.empty()) {
    WriteFormStart(out, page, "ImportAdd");
    out.append("<input type=submit value=\"追加する\" class=\"input_form\"></form>\r\n");
  }
  WriteFormStart(out, page, "ImportCancel");
  out.append("<input type=submit value=\"やめる（何も追加しません）\" class=\"input_form\"></form>\r\n");
  out.append(kPageEnd);
  // The readable rows wait here until FinishImport adds them or CancelImport drops them.
  importPending_ = std::move(csv.items);
  return PublishGeneratedPage(request, out);
}

// Dropping the pending rows makes a later ImportAdd find nothing to add.
int PassSystem::CancelImport(const std::string&, RequestInfo& request) {
  importPending_.clear();
  return WriteReloadPage(request);
}
