// ToDo list: store, blocks and commands.
#pragma once

#include <string>

#include "server/core/request_info.h"

class ToDoSystem {
 public:
  // Reads the store into memory (start-up).
  void Load();
  // Writes the whole store (after every command that changed it).
  void Save();
  int HandleRequest(const std::string& params, RequestInfo& request);

  void WriteListBlock1(std::string& out, const std::string& pageName);
  void WriteListBlock2(std::string& out, const std::string& pageName);
  void WriteEntryFormBlock1(std::string& out, const std::string& pageName);
  void WriteEntryFormBlock2(std::string& out, const std::string& pageName);
};
