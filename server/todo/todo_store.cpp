#include "server/todo/todo_store.h"

#include "server/core/comment_text.h"

namespace {

constexpr size_t kLineLimit = 2047;

// The lines of a store text without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A longer line than any writer of the store makes: taken in pieces,
    // as a reader with a fixed line buffer would.
    while (line.size() > kLineLimit) {
      lines.push_back(line.substr(0, kLineLimit));
      line.remove_prefix(kLineLimit);
    }
    lines.push_back(line);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return lines;
}

constexpr size_t kFieldLines = 5;  // hash, date, icon, color, table

}  // namespace

std::vector<ToDoEntry> ParseToDoStore(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  std::vector<ToDoEntry> entries;
  size_t i = 0;
  while (i + kFieldLines < lines.size()) {
    ToDoEntry entry;
    entry.hash = lines[i];
    entry.date = lines[i + 1];
    entry.icon = lines[i + 2];
    entry.color = lines[i + 3];
    entry.table = lines[i + 4];
    size_t j = i + kFieldLines;
    for (; j < lines.size() && lines[j] != kEndMark; ++j) entry.comment.append(lines[j]).append("\r\n");
    if (j == lines.size()) break;  // no end mark: the record is incomplete
    if (!entry.comment.empty()) entry.comment.resize(entry.comment.size() - 2);
    entries.push_back(std::move(entry));
    i = j + 1;
  }
  return entries;
}

std::string FormatToDoStore(const std::vector<ToDoEntry>& entries) {
  std::string text;
  for (const ToDoEntry& e : entries) {
    for (const std::string* field : {&e.hash, &e.date, &e.icon, &e.color, &e.table, &e.comment})
      text.append(*field).append("\r\n");
    text.append(kEndMark).append("\r\n");
  }
  return text;
}
