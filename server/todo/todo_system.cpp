#include "server/todo/todo_system.h"

#include "platform/file.h"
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
}

void ToDoSystem::Save() {
  if (storeUnreadable_) return;
  // A failed write leaves the previous store whole; the list stays in
  // memory and the next command's save tries again.
  platform::WriteFileAtomic(kToDoStorePath, FormatToDoStore(entries_));
}

int ToDoSystem::FindEntry(std::string_view hash) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].hash == hash) return static_cast<int>(i);
  return -1;
}
