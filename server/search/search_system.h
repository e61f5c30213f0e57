// Search across everything written: the search block that the MEMO_SEARCH
// tag puts into pages, and the results page its form asks for.
#pragma once

#include <string>

#include "server/core/request_info.h"
#include "server/search/search_texts.h"
#include "server/search/text_index.h"

class SearchSystem {
 public:
  // Looks for the posted "query" in every text that texts gives and
  // answers with the results page.
  int HandleRequest(const std::string& params, RequestInfo& request, const search::TextSource& texts);
  void WriteSearchBlock(std::string& out, const std::string& pageName);

 private:
  search::TextIndex index_;
};
