// Unique entry identifiers. MakeHash of the creation time repeats for
// entries made within one second; the links of the list blocks name an
// entry by its identifier alone, so a taken value gives way to the next
// free one. The store keeps identifiers as 8-digit lines either way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/core/make_hash.h"
#include "server/todo/todo_entry.h"

// For a store that already holds repeated identifiers: the first entry
// (from the top) with an identifier keeps it; each later one takes the
// next value that no entry of the store holds and none was given yet.
// The result depends only on the store, so it is the same at every start
// until the next save writes it, and a link of the upper entry keeps
// leading to it.
void MakeHashesUnique(std::vector<ToDoEntry>& entries);
