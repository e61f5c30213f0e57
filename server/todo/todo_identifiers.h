// Unique entry identifiers. MakeHash of the creation time repeats for
// entries made within one second; the links of the list blocks name an
// entry by its identifier alone, so a taken value gives way to the next
// free one. The store keeps identifiers as 8-digit lines either way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/todo/todo_entry.h"

// The 8-digit value after hash (99999999 is followed by 00000000). A hash
// of digits counts by its value modulo 100000000; any other text as 0.
std::string NextHash(std::string_view hash);

// For a store that already holds repeated identifiers: the first entry
// (from the top) with an identifier keeps it; each later one takes the
// next value that no entry of the store holds and none was given yet.
// The result depends only on the store, so it is the same at every start
// until the next save writes it, and a link of the upper entry keeps
// leading to it.
void MakeHashesUnique(std::vector<ToDoEntry>& entries);
