// Search across everything written: the search block that the MEMO_SEARCH
// tag puts into pages, and the results page its form asks for.
#pragma once

#include <string>

#include "server/core/request_info.h"
#include "server/search/search_run.h"
#include "server/search/search_texts.h"
#include "server/search/text_index.h"

class SearchSystem {
 public:
  // Looks for the posted "query" in every text that texts gives and
  // answers with the results page; the listed hits of files the search
  // did not read are read again with reread.
  int HandleRequest(const std::string& params, RequestInfo& request, const search::TextSource& texts,
                    const search::TextReader& reread);
  void WriteSearchBlock(std::string& out, const std::string& pageName);
  // What is kept between searches, for the benchmark's figures.
  const search::TextIndex& Index() const { return index_; }

 private:
  search::TextIndex index_;
};
