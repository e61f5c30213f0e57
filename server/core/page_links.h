// Links that lead off a generated page: back to the page it came from, or
// closed when it opened in a window of its own.
#pragma once

#include <string>
#include <string_view>

// "[戻る]" to the page named pageName (as ReturnPageName gives it).
void AppendBackLink(std::string& out, std::string_view pageName);

// "[閉じる]": closes the window; where the browser keeps a window open
// that a script did not open, the link leads to pageName instead.
void AppendCloseLink(std::string& out, std::string_view pageName);
