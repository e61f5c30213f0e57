// The results page of a search, generated in place of the portal page.
#pragma once

#include <string>
#include <string_view>

#include "server/search/search_query.h"
#include "server/search/search_run.h"

namespace search {

// The search form; query (decoded) is put into its text field.
void AppendSearchForm(std::string& out, std::string_view pageName, std::string_view query);

// Everything after the page's head: the form again, the query, the number
// of hits, the hits grouped by kind, what was left out, the way back.
void AppendResults(std::string& out, std::string_view pageName, std::string_view queryText,
                   const SearchQuery& query, const SearchResult& result);

}  // namespace search
