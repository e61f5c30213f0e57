// One ToDo entry, as kept in memory and in the store file.
#pragma once

#include <string>

struct ToDoEntry {
  std::string hash;     // MakeHash of date or the next free value, fixed when the entry is made
  std::string icon;     // icon file name as posted (still form-encoded), or empty
  std::string color;    // text colour, six hex digits without "#"
  std::string table;    // the form that made the entry: "WRITE1" or "WRITE2"
  std::string date;     // "%y/%m/%d(%a) %H:%M:%S", local time
  std::string comment;  // lines joined by CR LF, possibly empty

  bool operator==(const ToDoEntry&) const = default;
};
