// The ToDo commands, chosen by the parameter "mode".
#include <optional>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "server/core/bounded_param.h"
#include "server/core/comment_text.h"
#include "server/core/make_hash.h"
#include "server/core/mode_table.h"
#include "server/todo/icon_library.h"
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

std::optional<std::string> PostedComment(const std::string& params) {
  std::optional<std::string> comment = DecodeCommentText(params);
  if (comment) *comment = GuardEndMarks(*comment);
  return comment;
}

std::string CurrentDate() {
  std::tm local{};
  platform::ToLocalTime(platform::Now(), local);
  return platform::FormatTime("%y/%m/%d(%a) %H:%M:%S", local);
}

}  // namespace

// The command table needs the private commands; it is built here.
int ToDoSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  static constexpr ModeEntry<ToDoSystem> kModes[] = {
      {"regist", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.Register(p); }},
      {"age", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.MoveUp(p); }},
      {"sage", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.MoveDown(p); }},
      {"edit", [](ToDoSystem& t, const std::string& p, RequestInfo& r) { return t.WriteEntryEditPage(p, r); }},
      {"rewrite", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.Rewrite(p); }},
      {"del", [](ToDoSystem& t, const std::string& p, RequestInfo&) { return t.Delete(p); }},
      {"IconPreview", [](ToDoSystem&, const std::string&, RequestInfo& r) { return WriteIconPreviewPage(r); }},
      {"IconAddForm", [](ToDoSystem&, const std::string&, RequestInfo& r) { return WriteIconAddPage(r); }},
      {"IconAdd", [](ToDoSystem&, const std::string& p, RequestInfo&) { return AddIcon(p); }},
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

int ToDoSystem::Register(const std::string& params) {
  ToDoEntry entry;
  if (!ReadField(params, "icon", 5, kIconLimit, entry.icon)) return 0;
  if (!ReadField(params, "color", 9, kColorLimit, entry.color) || entry.color.empty()) return 0;
  if (!ReadField(params, "table", 6, kTableLimit, entry.table) || entry.table.empty()) return 0;
  entry.date = CurrentDate();
  entry.hash = MakeHash(entry.date);
  std::optional<std::string> comment = PostedComment(params);
  if (!comment) return 0;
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

int ToDoSystem::Rewrite(const std::string& params) {
  int i = FindPostedEntry(params);
  if (i < 0) return 0;
  std::string icon;
  std::string color;
  if (!ReadField(params, "icon", 5, kIconLimit, icon)) return 0;
  if (!ReadField(params, "color", 9, kColorLimit, color) || color.empty()) return 0;
  std::optional<std::string> comment = PostedComment(params);
  if (!comment) return 0;
  // Identifier, creation time, palette and place stay.
  ToDoEntry& entry = entries_[static_cast<size_t>(i)];
  entry.icon = std::move(icon);
  entry.color = std::move(color);
  entry.comment = std::move(*comment);
  return 1;
}
