// Memo pad: memo files in the portal folder, list and form blocks.
#pragma once

#include <string>

#include "platform/folder_listing.h"
#include "server/core/request_info.h"

class MemoSystem {
 public:
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteMemoListBlock(std::string& out, const std::string& pageName);
  void WriteMemoFormBlock(std::string& out, const std::string& pageName);

 private:
  // Saves the posted text; a new memo never replaces a file, the memo
  // page's save (fromMemoPage) replaces the memo it was opened for.
  int SaveMemo(const std::string& params, RequestInfo& request, bool fromMemoPage);
  int WriteMemoPage(const std::string& params, RequestInfo& request);
  // Removes the memo file the memo page names; only a memo file.
  int DeleteMemo(const std::string& params, RequestInfo& request);
  // Appends what the last command did, once, on the page that follows it.
  void AppendNotice(std::string& out);

  std::string notice_;
  // The portal folder's listing, kept while nothing in the folder changes.
  platform::FolderListing folder_{".", platform::FolderListing::Detail::kNames};
};
