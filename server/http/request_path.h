// The file a request's path names. A browser sends every byte outside
// ASCII and every blank of a path as "%XX": the path is decoded before
// the file is looked for.
#pragma once

#include <string>
#include <string_view>

// path ("sub/my%20page.html", as the request line has it, without the
// query) with each "%XX" (either case) made its byte. Bytes that are
// valid UTF-8 and not all ASCII (what a browser sends for a name typed or
// linked in a page) become the program's code page, a character it lacks
// as a reference "&#N;"; other bytes are taken as Shift-JIS (what links
// made from stored names carry).
// A "%" without two hexadecimal digits stays as it is; so does "%00",
// since no name holds a zero byte.
std::string DecodeRequestPath(std::string_view path);

// The path, relative to the portal folder, of the file the request path
// names: the decoded path, or the path as sent when only a file of that
// literal name exists (a name that holds "%" itself). The caller checks
// what it gives like any requested path.
std::string RequestedFile(std::string_view path);
