#include "server/core/html_text.h"

#include "server/core/sjis.h"

std::string ReplaceAllMb(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = sjis::Find(text, from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

constexpr size_t kMaxAddress = 256;

bool EndsAddress(char c) {
  switch (c) {
    case ' ': case '\r': case '\n': case '(': case ')': case '[': case ']': case ';': case ',':
      return true;
    default:
      return false;
  }
}

// Length of the address that starts at the front of text.
size_t AddressLength(std::string_view text) {
  size_t limit = text.size() < kMaxAddress ? text.size() : kMaxAddress;
  size_t i = 0;
  while (i < limit) {
    if (sjis::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 2 > limit) break;  // never split a double-byte character
      i += 2;
      continue;
    }
    if (EndsAddress(text[i])) break;
    ++i;
  }
  return i;
}

std::string LinkAddresses(std::string text) {
  static constexpr std::string_view kScheme = "http://";
  size_t p = sjis::Find(text, kScheme);
  while (p != std::string::npos) {
    std::string address = text.substr(p, AddressLength(std::string_view(text).substr(p)));
    std::string link = "<a href=\"" + address + "\" target=\"_blank\">" + address + "</a>";
    text.replace(p, address.size(), link);
    p += link.size();
    if (p > text.size()) break;
    p = sjis::Find(text, kScheme, p);
  }
  return text;
}

}  // namespace

std::string TextToHtml(std::string_view text) {
  std::string html = ReplaceAllMb(text, "&", "&amp;");
  html = ReplaceAllMb(html, "\"", "&quot;");
  html = ReplaceAllMb(html, "<", "&lt;");
  html = ReplaceAllMb(html, ">", "&gt;");
  html = ReplaceAllMb(html, " ", "&nbsp;");
  html = LinkAddresses(std::move(html));
  return ReplaceAllMb(html, "\r\n", "<br>");
}
