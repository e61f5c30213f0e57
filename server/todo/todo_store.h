// The text of the ToDo store file: one record per entry, in list order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/todo/todo_entry.h"

inline constexpr char kToDoStorePath[] = "QuintabelleData/ToDo.log";

// The complete records of a store text. Lines end in LF or CR LF; a line
// longer than the readers' limit of 2047 bytes is taken in pieces. A record
// that the end of the text cuts short before its end mark is dropped.
std::vector<ToDoEntry> ParseToDoStore(std::string_view text);

// The store text of a list, every line ending in CR LF.
std::string FormatToDoStore(const std::vector<ToDoEntry>& entries);
