/*
 * Answers a search form post. It refuses a missing or overlong "query" field, then starts the
 * generated page from the requesting page's head. Unless the query has no words, it runs the
 * search over texts with the index_ kept between requests. It then appends the results and closing
 * tags and publishes the page. WriteSearchBlock writes the same form with an empty field.
 */
#include "server/search/search_system.h"

#include <optional>
#include <string_view>

#include "server/core/command_error.h"
#include "server/core/form_field.h"
#include "server/core/generated_page.h"
#include "server/core/params.h"
#include "server/search/results_page.h"
#include "server/search/search_run.h"

namespace {

// Longer queries are refused: a few words are what a search needs.
constexpr size_t kQueryLimit = 255;

constexpr char kQueryMissing[] = "検索する言葉が送られてきませんでした。ページを開き直してから、もう一度お試しください。";
constexpr char kNoPageHead[] =
    "このページの先頭（<body> タグまで）を読めなかったため、検索結果を表示できませんでした。ページのファイルを確かめてください。";
constexpr char kQueryTooLong[] = "検索する言葉が長すぎます（255バイトまで）。短くしてから、もう一度「検索」を押してください。";

}  // namespace

int SearchSystem::HandleRequest(const std::string& params, RequestInfo& request, const search::TextSource& texts,
                                const search::TextReader& reread) {
  std::optional<std::string_view> encoded = FormField(params, "query");
  if (!encoded) return RefuseCommand(request, kQueryMissing);
  std::string queryText = DecodeFormValue(*encoded);
  // The limit counts decoded bytes, so a query of double-byte characters is refused past 127 of
  // them.
  if (queryText.size() > kQueryLimit) return RefuseCommand(request, kQueryTooLong, queryText);

  std::string page;
  // The results take the page's head; a page without one gets the reason.
  if (!StartGeneratedPage(page, request)) return FailCommand(request, kNoPageHead, queryText);
  search::SearchQuery query(queryText);
  search::SearchResult result;
  // A query of blanks alone skips the search, so the index is neither used nor swept, and the page
  // shows zero hits.
  if (!query.Empty()) result = search::RunSearch(query, texts, reread, index_);
  search::AppendResults(page, ReturnPageName(request), queryText, query, result);
  page.append("</body></html>");
  // Returns 1 when the page was published, 0 when publishing failed.
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

void SearchSystem::WriteSearchBlock(std::string& out, const std::string& pageName) {
  search::AppendSearchForm(out, pageName, "");
}
