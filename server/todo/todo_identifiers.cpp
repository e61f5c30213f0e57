#include "server/todo/todo_identifiers.h"

#include <cstdint>
#include <unordered_set>

namespace {
constexpr uint32_t kHashValues = 100000000;
}  // namespace

std::string NextHash(std::string_view hash) {
  uint32_t value = 0;
  for (char c : hash) {
    if (c < '0' || c > '9') {
      value = 0;
      break;
    }
    value = (value * 10 + static_cast<uint32_t>(c - '0')) % kHashValues;
  }
  std::string digits = std::to_string((value + 1) % kHashValues);
  digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

void MakeHashesUnique(std::vector<ToDoEntry>& entries) {
  std::unordered_set<std::string> stored;
  for (const ToDoEntry& e : entries) stored.insert(e.hash);
  if (stored.size() == entries.size()) return;
  std::unordered_set<std::string> given;
  for (ToDoEntry& e : entries) {
    if (given.insert(e.hash).second) continue;
    std::string hash = NextHash(e.hash);
    while (stored.count(hash) != 0 || given.count(hash) != 0) hash = NextHash(hash);
    e.hash = hash;
    given.insert(hash);
  }
}
