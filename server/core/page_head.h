// The head of a portal page, copied to start a page that a module
// generates, so it keeps the portal page's title, style sheet and body
// attributes.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kPageLineLimit = 2047;

// Appends to out the lines of pagePath from its second line up to the
// line holding "<body" or "<BODY", of which only the tag itself is
// copied; every piece ends in CR LF. The first line, which may hold the
// template marker, is dropped. Lines longer than lineLimit are copied in
// pieces of lineLimit bytes. Returns false when the page cannot be read
// (with the message box when reportMissing is set), or ends before a
// complete body tag; out then keeps what was appended.
bool CopyPageHead(std::string& out, const std::string& pagePath,
                  size_t lineLimit = kPageLineLimit, bool reportMissing = true);
