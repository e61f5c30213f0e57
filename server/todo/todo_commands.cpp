// The ToDo commands, chosen by the parameter "mode".
#include <optional>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "server/core/bounded_param.h"
#include "server/core/command_error.h"
#include "server/core/comment_text.h"
#include "server/core/html_escape.h"
#include "server/core/make_hash.h"
#include "server/core/mode_table.h"
#include "server/todo/icon_library.h"
#include "server/todo/todo_identifiers.h"
#include "server/todo/todo_store.h"
#include "server/todo/todo_system.h"

namespace {

// Field limits: a longer value refuses the command.
constexpr size_t kModeLimit = 15;
constexpr size_t kHashLimit = 11;
constexpr size_t kIconLimit = 255;
constexpr size_t kColorLimit = 11;
constexpr size_t kTableLimit = 11;

// A field that is stored as one line of the store: a line end in it would
// split the record.
bool IsOneLine(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

// Reads a stored single-line field; false when it is too long or not one line.
bool ReadField(const std::string& params, std::string_view name, size_t skip, size_t limit,
               std::string& value) {
  return ReadBoundedParam(params, name, skip, limit, value) && IsOneLine(value);
}

// The posted comment as the store keeps it: a typed end-mark line gets a
// blank, so a record never ends early.
std::optional<std::string> PostedComment(const std::string& params) { return DecodeCommentText(params, IsEndMarkLine); }

// The reasons a ToDo command is refused, shown on the error page.
constexpr char kIconRefused[] = "アイコンの名前が長すぎるか、改行を含んでいます（255バイトまで）。";
constexpr char kColorRefused[] = "文字色が選ばれていないか、正しくありません。文字色を選んでください。";
constexpr char kTableRefused[] = "どの記入欄から送られた ToDo かが分かりません。ページを開き直してください。";
constexpr char kCommentMissing[] = "ToDo の本文が送られてきませんでした。";
constexpr char kCommentEmpty[] = "ToDo の本文が空です。やることを入力してから「記入」を押してください。";
constexpr char kEntryMissing[] =
    "書き直す ToDo が見つかりません。ほかの画面で削除されたか、変更された可能性があります。";
constexpr char kStoreUnreadable[] =
    "ToDo リストのファイル（QuintabelleData/ToDo.log）を読み込めなかったため、ToDo を変更できません。"
    "ファイルを確かめてから Quintabelle を起動し直してください。";
constexpr char kStoreNotWritten[] =
    "ToDo リストのファイル（QuintabelleData/ToDo.log）に書き込めませんでした。"
    "ディスクの空きと書き込みの権限を確かめてください。";

// The comment as typed, for the error page; empty when none was sent.
std::string TypedComment(const std::string& params) { return DecodeCommentText(params).value_or(""); }

// Nothing but blanks and line breaks: an entry would show only its colour.
bool IsBlank(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "　") {
      ++i;
      continue;
    }
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  }
  return true;
}

std::string CurrentDate() {
  std::tm local{};
  platform::ToLocalTime(platform::Now(), local);
  return platform::FormatTime("%y/%m/%d(%a) %H:%M:%S", local);
}

}  // namespace

// The command table needs the private commands; it is built here.
int ToDoSystem::RunCommand(const std::string& params, RequestInfo& request) {
  static constexpr ModeEntry<ToDoSystem> kModes[] = {
      {"regist", [](ToDoSystem& t, const std::string& p, RequestInfo& r) { return t.Register(p, r); }, true},
      {"age", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.MoveUp(p); }, true},
      {"sage", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.MoveDown(p); }, true},
      {"edit", [](ToDoSystem& t, const std::string& p, RequestInfo& r) { return t.WriteEntryEditPage(p, r); }},
      {"rewrite", [](ToDoSystem& t, const std::string& p, RequestInfo& r) { return t.Rewrite(p, r); }, true},
      {"del", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.Delete(p); }, true},
      {"IconPreview", [](ToDoSystem&, const std::string&, RequestInfo& r) { return WriteIconPreviewPage(r); }},
      {"IconAddForm", [](ToDoSystem&, const std::string&, RequestInfo& r) { return WriteIconAddPage(r); }},
      {"IconAdd", [](ToDoSystem& t, const std::string&, RequestInfo& r) { return t.AddIconFile(r); }, true},
  };
  std::string mode;
  if (!ReadBoundedParam(params, "mode", 5, kModeLimit, mode) || mode.empty()) return 0;
  return RunMode(kModes, mode, *this, params, request);
}

int ToDoSystem::FindPostedEntry(const std::string& params) const {
  std::string hash;
  if (!ReadBoundedParam(params, "hash", 5, kHashLimit, hash) || hash.empty()) return -1;
  return FindEntry(hash);
}

int ToDoSystem::Register(const std::string& params, RequestInfo& request) {
  ToDoEntry entry;
  if (!ReadField(params, "icon", 5, kIconLimit, entry.icon))
    return RefuseCommand(request, kIconRefused, TypedComment(params));
  if (!ReadField(params, "color", 9, kColorLimit, entry.color) || entry.color.empty())
    return RefuseCommand(request, kColorRefused, TypedComment(params));
  if (!ReadField(params, "table", 6, kTableLimit, entry.table) || entry.table.empty())
    return RefuseCommand(request, kTableRefused, TypedComment(params));
  entry.date = CurrentDate();
  // Entries made within one second would share MakeHash of the date.
  entry.hash = MakeHash(entry.date);
  while (FindEntry(entry.hash) >= 0) entry.hash = NextHash(entry.hash);
  std::optional<std::string> comment = PostedComment(params);
  if (!comment) return RefuseCommand(request, kCommentMissing);
  if (IsBlank(*comment)) return RefuseCommand(request, kCommentEmpty, *comment);
  entry.comment = std::move(*comment);
  entries_.insert(entries_.begin(), std::move(entry));
  return 1;
}

int ToDoSystem::MoveUp(const std::string& params) {
  int i = FindPostedEntry(params);
  if (i < 0) return 0;
  if (i > 0) std::swap(entries_[static_cast<size_t>(i)], entries_[static_cast<size_t>(i - 1)]);
  return 1;
}

int ToDoSystem::MoveDown(const std::string& params) {
  int i = FindPostedEntry(params);
  if (i < 0) return 0;
  size_t at = static_cast<size_t>(i);
  if (at + 1 < entries_.size()) std::swap(entries_[at], entries_[at + 1]);
  return 1;
}

int ToDoSystem::Delete(const std::string& params) {
  int i = FindPostedEntry(params);
  if (i < 0) return 0;
  entries_.erase(entries_.begin() + i);
  return 1;
}

int ToDoSystem::Rewrite(const std::string& params, RequestInfo& request) {
  int i = FindPostedEntry(params);
  if (i < 0) return RefuseCommand(request, kEntryMissing, TypedComment(params));
  std::string icon;
  std::string color;
  if (!ReadField(params, "icon", 5, kIconLimit, icon)) return RefuseCommand(request, kIconRefused, TypedComment(params));
  if (!ReadField(params, "color", 9, kColorLimit, color) || color.empty())
    return RefuseCommand(request, kColorRefused, TypedComment(params));
  std::optional<std::string> comment = PostedComment(params);
  if (!comment) return RefuseCommand(request, kCommentMissing);
  // Identifier, creation time, palette and place stay.
  ToDoEntry& entry = entries_[static_cast<size_t>(i)];
  entry.icon = std::move(icon);
  entry.color = std::move(color);
  entry.comment = std::move(*comment);
  return 1;
}

int ToDoSystem::AddIconFile(RequestInfo& request) {
  std::string added;
  if (AddIcon(request, added) == 0) return 0;
  notice_ = "アイコン「" + EscapeHtml(added) + "」を追加しました。";
  return 1;
}

int ToDoSystem::ReportUnsaved(const std::string& params, RequestInfo& request) const {
  return FailCommand(request, storeUnreadable_ ? kStoreUnreadable : kStoreNotWritten, TypedComment(params));
}
