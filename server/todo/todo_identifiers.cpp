/*
 * Renames repeated entry hashes after a load: stored holds every value in the list and given holds
 * the values kept so far, and each repeat steps by NextHash past both.
 */
#include "server/todo/todo_identifiers.h"

#include <unordered_set>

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
