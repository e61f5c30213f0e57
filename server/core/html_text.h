// Stored text to HTML: escaping, "http://" links and line breaks.
#pragma once

#include <string>
#include <string_view>

std::string TextToHtml(std::string_view text);
// The same, appended to out.
void AppendTextHtml(std::string& out, std::string_view text);

// "&", the double quote, "<", ">" and the blank as entities, matched on
// character boundaries of code page 932; line ends stay. A character
// reference that PassedReferenceLength passes stays as it is.
std::string TextToEntities(std::string_view text);
void AppendEntities(std::string& out, std::string_view text);

// Replaces every occurrence of from with to, scanning on character
// boundaries of code page 932.
std::string ReplaceAllMb(std::string_view text, std::string_view from, std::string_view to);
