#include "server/todo/todo_system.h"

#include <cstdint>

#include "platform/file.h"
#include "server/todo/todo_store.h"

void ToDoSystem::Load() {
  if (!platform::Exists(kToDoStorePath)) {
    platform::WriteFileAtomic(kToDoStorePath, "");
    return;
  }
  if (!ReadStore()) storeUnreadable_ = true;
}

bool ToDoSystem::ReadStore() {
  // Only a regular file is read.
  std::string text;
  if (!platform::ReadWholeFile(kToDoStorePath, text)) return false;
  entries_ = ParseToDoStore(text);
  return true;
}

bool ToDoSystem::Save() {
  // An unreadable store is never replaced, so what it holds is not lost;
  // the list began empty, and a command that left it so lost nothing.
  if (storeUnreadable_) {
    bool unchanged = entries_.empty();
    entries_.clear();
    return unchanged;
  }
  // A failed write leaves the previous store whole; the list follows it.
  if (platform::WriteFileAtomic(kToDoStorePath, FormatToDoStore(entries_))) return true;
  if (!ReadStore()) entries_.clear();
  return false;
}

int ToDoSystem::FindEntry(std::string_view hash) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].hash == hash) return static_cast<int>(i);
  return -1;
}

std::string ToDoSystem::MakeHash(std::string_view text) {
  // Wrapping 32-bit arithmetic, done unsigned so the overflow is defined.
  uint32_t sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t power = static_cast<uint32_t>(i);
    power = power * power * power * power;
    int32_t byte = static_cast<signed char>(text[i]);
    sum += static_cast<uint32_t>(byte) * power;
  }
  int32_t remainder = static_cast<int32_t>(sum) % 100000000;
  std::string digits = std::to_string(static_cast<uint32_t>(remainder));
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}
