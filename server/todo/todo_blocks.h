// Pieces shared by the ToDo blocks and the edit page.
#pragma once

#include <string>
#include <string_view>

// The ▲ ▼ edit del links of one entry.
void AppendEntryLinks(std::string& out, std::string_view pageName, std::string_view hash);

// One option per icon; with selected set, the option of that icon name
// carries " selected". gapBeforeClass is the gap before "class" in the
// select tag ("  " in the entry forms, " " in the edit page).
void AppendIconSelect(std::string& out, std::string_view gapBeforeClass, const std::string* selected);

// The 参照 and 追加 links to the icon pages.
void AppendIconLinks(std::string& out, std::string_view pageName);
