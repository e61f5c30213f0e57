/*
 * Builds the HTML of a search results page. AppendResults writes the search form, then a summary
 * of the query, then one group per kind in kGroups order, then a note on any hits beyond those
 * listed. Each hit gets a link to open its text in its module and its context line from
 * ContextHtml. A hit's when packs the date as decimal digits, which Part takes apart for the diary
 * link.
 */
#include "server/search/results_page.h"

#include "server/core/html_escape.h"
#include "server/core/params.h"
#include "server/search/context_line.h"

namespace search {

namespace {

struct KindGroup {
  TextKind kind;
  const char* caption;
};

// The order of the groups on the page.
constexpr KindGroup kGroups[] = {
    {TextKind::kDiary, "日記"},
    {TextKind::kToDo, "ToDo"},
    {TextKind::kMemo, "メモ"},
};

// when holds YYYYMMDDhhmmss as one number; for 20240315093000, unit 100000000 and range 100 give
// 202403 % 100 = 3, the month.
int Part(int64_t when, int64_t unit, int64_t range) { return static_cast<int>(when / unit % range); }

// The link that opens the hit's text, with its caption.
void AppendHitLink(std::string& out, std::string_view pageName, const Hit& hit) {
  // A relative link back to the same page, so the module's answer comes from the page the search
  // ran on.
  out.append("<a href=\"./").append(pageName).append("?");
  if (hit.kind == TextKind::kDiary) {
    std::string year = std::to_string(hit.when / 10000000000);
    // std::to_string writes month and day without leading zeros, both in the query and in the
    // caption.
    std::string month = std::to_string(Part(hit.when, 100000000, 100));
    std::string day = std::to_string(Part(hit.when, 1000000, 100));
    out.append("system=Cale&mode=edit&view=2&year=").append(year).append("&month=").append(month);
    out.append("&day=").append(day).append("\">");
    out.append(year).append("年").append(month).append("月").append(day).append("日</a>");
    return;
  }
  if (hit.kind == TextKind::kToDo) {
    // The hash is form-encoded for the address; the shown creation date is HTML-escaped for the
    // caption.
    out.append("system=ToDo&mode=edit&hash=").append(EncodeFormValue(hit.key)).append("\">");
    out.append(EscapeHtml(hit.shown)).append("</a>");
    return;
  }
  // Memos open in a window of their own, as from the memo list.
  out.append("system=Memo&mode=show&name=").append(EncodeFormValue(hit.key));
  // The memo's name serves as both the address parameter and the caption.
  out.append("\" target=\"_blank\">").append(EscapeHtml(hit.key)).append("</a>");
}

void AppendGroup(std::string& out, std::string_view pageName, const KindGroup& group, const SearchQuery& query,
                 const SearchResult& result) {
  size_t count = 0;
  // Counted first so that a kind with no listed hits writes no heading; the count is of listed
  // hits, not of the total.
  for (const Hit& hit : result.hits) count += hit.kind == group.kind ? 1 : 0;
  if (count == 0) return;
  out.append("<h3>").append(group.caption).append("（").append(std::to_string(count)).append("件）</h3>\r\n");
  out.append("<ul class=\"search_hits\">\r\n");
  for (const Hit& hit : result.hits) {
    if (hit.kind != group.kind) continue;
    out.append("<li>");
    AppendHitLink(out, pageName, hit);
    out.append("<br>\r\n").append(ContextHtml(hit.text, query)).append("</li>\r\n");
  }
  out.append("</ul>\r\n");
}

}  // namespace

void AppendSearchForm(std::string& out, std::string_view pageName, std::string_view query) {
  // Sent as a GET: the results have an address of their own, which a
  // reload and the back button search again.
  out.append("\r\n<form method=\"GET\" action=\"./").append(pageName).append("\">\r\n");
  out.append("<input type=hidden name=system value=\"Search\">\r\n");
  // Escaped with a passed reference kept, so the field shows the character
  // and posts it back as sent.
  out.append("<input type=text name=query size=30 value=\"").append(EscapeHtml(query));
  out.append("\" class=\"input_form\">\r\n");
  out.append("<input type=submit value=\"検索\" class=\"input_form\">\r\n");
  out.append("</form>\r\n");
}

void AppendResults(std::string& out, std::string_view pageName, std::string_view queryText,
                   const SearchQuery& query, const SearchResult& result) {
  out.append("<h2>検索結果</h2>");
  AppendSearchForm(out, pageName, queryText);
  std::string quoted = "「" + EscapeTextArea(queryText) + "」";
  // An empty query, no match and some matches each give their own line; total counts every match,
  // even those not in hits.
  if (query.Empty()) {
    out.append("<p>検索する言葉を入力してください。</p>\r\n");
  } else if (result.total == 0) {
    out.append("<p>").append(quoted).append("を含む日記・ToDo・メモは見つかりませんでした。</p>\r\n");
  } else {
    out.append("<p>").append(quoted).append("の検索結果：").append(std::to_string(result.total));
    out.append("件（新しい順）</p>\r\n");
  }
  for (const KindGroup& group : kGroups) AppendGroup(out, pageName, group, query, result);
  // The difference is the number of matches not listed on the page.
  if (result.total > result.hits.size()) {
    out.append("<p>このほかに").append(std::to_string(result.total - result.hits.size()));
    out.append("件あります。表示は新しいものから").append(std::to_string(result.hits.size()));
    out.append("件までです。言葉を増やすと絞り込めます。</p>\r\n");
  }
  out.append("<p><a href=\"./").append(pageName).append("\">ページに戻る</a></p>\r\n");
}

}  // namespace search
