// ToDo list: store, blocks, commands and the icon library.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/request_info.h"
#include "server/todo/todo_entry.h"

class ToDoSystem {
 public:
  // Reads the store into memory (start-up); makes an empty store when
  // there is none.
  void Load();
  // Writes the whole store; false when it could not be written.
  bool Save();
  // Runs the command named by "mode". A command that changed the list
  // saves it; when that save fails, the change is undone and the result
  // is 0.
  int HandleRequest(const std::string& params, RequestInfo& request);
  // Reports the failed save of the command in params on the request; 0.
  int ReportUnsaved(const std::string& params, RequestInfo& request) const;

  // iconFolder: the icon folder as a link from the page (IconFolderLink).
  void WriteListBlock1(std::string& out, const std::string& pageName, std::string_view iconFolder);
  void WriteListBlock2(std::string& out, const std::string& pageName);
  void WriteEntryFormBlock1(std::string& out, const std::string& pageName);
  void WriteEntryFormBlock2(std::string& out, const std::string& pageName);

  // Index of the first entry with this hash, or -1.
  int FindEntry(std::string_view hash) const;
  const std::vector<ToDoEntry>& Entries() const { return entries_; }

 private:
  int RunCommand(const std::string& params, RequestInfo& request);
  int Register(const std::string& params, RequestInfo& request);
  int MoveUp(const std::string& params);
  int MoveDown(const std::string& params);
  int Delete(const std::string& params);
  int Rewrite(const std::string& params, RequestInfo& request);
  int WriteEntryEditPage(const std::string& params, RequestInfo& request);
  int AddIconFile(RequestInfo& request);
  // Appends what the last command did, once, on the page that follows it.
  void AppendNotice(std::string& out);
  // The index of the entry named by the parameter "hash", or -1.
  int FindPostedEntry(const std::string& params) const;

  // A list block as last written in one layout, with everything it was
  // made from. The very same inputs make the very same bytes, which are
  // then copied instead of made again.
  struct WrittenList {
    bool made = false;
    std::string pageName;
    std::string iconFolder;
    std::vector<ToDoEntry> entries;
    std::string html;
  };
  // Appends the kept block when it was made from these inputs.
  bool CopyWritten(const WrittenList& written, std::string& out, const std::string& pageName,
                   std::string_view iconFolder) const;
  // Keeps the block that out holds from start on, with its inputs.
  void KeepWritten(WrittenList& written, const std::string& out, size_t start, const std::string& pageName,
                   std::string_view iconFolder) const;

  std::vector<ToDoEntry> entries_;
  // The store exists but could not be read: it is not replaced, so what
  // it holds is not lost.
  bool storeUnreadable_ = false;
  std::string notice_;
  std::array<WrittenList, 2> written_;
};
