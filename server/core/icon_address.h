// Icon names as the stores keep them and as pages link to them. A ToDo
// entry or password item keeps its icon field as the form posted it
// (still form-encoded, "+" for a blank); stores written so keep working,
// so the field is decoded wherever it meets a file name or a link.
#pragma once

#include <string>
#include <string_view>

// The icon file name a stored field names.
std::string StoredIconName(std::string_view stored);

// True when the stored field names the listed file name (a field written
// undecoded by hand counts as well), so an edit page keeps it selected.
bool IsStoredIcon(std::string_view stored, std::string_view name);

// The link to the icon named name: iconFolder, then the name as a path,
// every byte but letters, digits and "-._~" written "%" and two hex
// digits (a blank as "%20", "#" as "%23", "%" as "%25"). The bytes are
// the name's Shift-JIS ones, unless they happen to read as UTF-8, which
// the server would take them for; then they are the UTF-8 form's.
std::string IconAddress(std::string_view iconFolder, std::string_view name);
