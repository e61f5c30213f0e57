#include "server/todo/todo_system.h"

#include "platform/file.h"
#include "server/todo/todo_identifiers.h"
#include "server/todo/todo_store.h"

void ToDoSystem::Load() {
  if (!platform::Exists(kToDoStorePath)) {
    platform::WriteFileAtomic(kToDoStorePath, "");
    return;
  }
  // Only a regular file is read.
  std::string text;
  if (!platform::ReadWholeFile(kToDoStorePath, text)) {
    storeUnreadable_ = true;
    return;
  }
  std::vector<ToDoEntry> loaded = ParseToDoStore(text);
  entries_.insert(entries_.end(), loaded.begin(), loaded.end());
  MakeHashesUnique(entries_);
}

bool ToDoSystem::Save() {
  // A store that could not be read is not replaced, so what it holds is
  // not lost; a failed write leaves the previous store whole.
  if (storeUnreadable_) return false;
  return platform::WriteFileAtomic(kToDoStorePath, FormatToDoStore(entries_));
}

int ToDoSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  std::vector<ToDoEntry> before = entries_;
  int result = RunCommand(params, request);
  // Only a changed list is written; a change that could not be written is
  // taken back and the command fails, so the list never shows what a
  // restart would lose.
  if (result == 0 || entries_ == before || Save()) return result;
  entries_ = std::move(before);
  return ReportUnsaved(params, request);
}

int ToDoSystem::FindEntry(std::string_view hash) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].hash == hash) return static_cast<int>(i);
  return -1;
}
