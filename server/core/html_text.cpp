#include "server/core/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "server/core/char_reference.h"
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

// Bytes of the address character at text[i] of the escaped text, 0 when
// the address ends there. "&amp;" is an address's own "&"; the other
// entities the escaping wrote ("&nbsp;" for a blank, a quote, "<", ">")
// are none of its characters, nor is the ";" they end with.
size_t AddressCharLength(std::string_view text, size_t i) {
  if (text[i] == '&') {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("&amp;")) return 5;
    size_t reference = PassedReferenceLength(rest);
    if (reference > 0) return reference;
    for (std::string_view entity : {"&nbsp;", "&quot;", "&lt;", "&gt;"})
      if (rest.starts_with(entity)) return 0;
  }
  size_t length = sjis::CharLength(text, i);
  return length == 1 && EndsAddress(text[i]) ? 0 : length;
}

// Length of the address that starts at the front of text.
size_t AddressLength(std::string_view text) {
  size_t limit = text.size() < kMaxAddress ? text.size() : kMaxAddress;
  size_t i = 0;
  while (i < limit) {
    size_t length = AddressCharLength(text, i);
    if (length == 0 || i + length > limit) break;  // never split a character
    i += length;
  }
  return i;
}

constexpr std::string_view kScheme = "http://";

// Appends text with each line end as "<br>". A line end is no trail byte:
// every hit of the byte search starts a character.
void AppendWithBreaks(std::string& out, std::string_view text) {
  size_t pos = 0;
  for (size_t hit = text.find("\r\n"); hit != std::string_view::npos; hit = text.find("\r\n", pos)) {
    out.append(text.substr(pos, hit - pos)).append("<br>");
    pos = hit + 2;
  }
  out.append(text.substr(pos));
}

}  // namespace

namespace {

// The entities of the bytes the escaping replaces, and for every byte the
// index of its entity (0: the byte stays).
constexpr std::string_view kEntities[] = {"", "&amp;", "&quot;", "&lt;", "&gt;", "&nbsp;"};
constexpr std::array<uint8_t, 256> kEntityIndex = [] {
  std::array<uint8_t, 256> index{};
  index['&'] = 1;
  index['"'] = 2;
  index['<'] = 3;
  index['>'] = 4;
  index[' '] = 5;
  return index;
}();

uint8_t EntityIndex(char c) { return kEntityIndex[static_cast<unsigned char>(c)]; }

// Bytes of the reference at text[i] that passes as it is; 0 for none.
size_t PassedAt(std::string_view text, size_t i) {
  return text[i] == '&' ? PassedReferenceLength(text.substr(i)) : 0;
}

}  // namespace

// Hands each piece of the escaped text to emit, in order: a byte that
// stays, a reference that passes, or an entity.
template <typename Emit>
void ForEachEscapedPiece(std::string_view text, Emit&& emit) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t entity = EntityIndex(text[i]);
    if (entity == 0) {
      emit(text.substr(i, 1));
      continue;
    }
    size_t passed = PassedAt(text, i);
    if (passed > 0) {
      emit(text.substr(i, passed));
      i += passed - 1;
      continue;
    }
    emit(kEntities[entity]);
  }
}

void AppendEntities(std::string& out, std::string_view text) {
  // One pass gives what replacing each character in turn over the whole
  // text gives: no entity holds a character that a later turn replaces.
  // None of the replaced bytes is a trail byte, so none is ever part of a
  // double-byte character: the bytes are looked at one by one, and written
  // in place (a text of many blanks would otherwise be appended in many
  // small pieces). Room for the longest outcome is made first, for a text
  // of ordinary length; a longer one is measured first instead.
  constexpr size_t kLongestEntity = 6;
  constexpr size_t kRoomAtOnce = 4096;
  size_t room = text.size() * kLongestEntity;
  if (text.size() > kRoomAtOnce) {
    room = 0;
    ForEachEscapedPiece(text, [&](std::string_view piece) { room += piece.size(); });
  }
  const size_t start = out.size();
  out.resize(start + room);
  char* to = out.data() + start;
  ForEachEscapedPiece(text, [&](std::string_view piece) { to = std::copy(piece.begin(), piece.end(), to); });
  out.resize(static_cast<size_t>(to - out.data()));
}

std::string TextToEntities(std::string_view text) {
  std::string out;
  AppendEntities(out, text);
  return out;
}

void AppendTextHtml(std::string& out, std::string_view text) {
  std::string escaped;
  AppendEntities(escaped, text);
  // Each address becomes a link; the text around the links gets its line
  // breaks (no address holds a line end).
  const std::string_view html = escaped;
  size_t pos = 0;
  for (size_t p = sjis::Find(html, kScheme); p != std::string_view::npos; p = sjis::Find(html, kScheme, pos)) {
    AppendWithBreaks(out, html.substr(pos, p - pos));
    std::string_view address = html.substr(p, AddressLength(html.substr(p)));
    out.append("<a href=\"").append(address).append("\" target=\"_blank\">").append(address).append("</a>");
    pos = p + address.size();
  }
  AppendWithBreaks(out, html.substr(pos));
}

std::string TextToHtml(std::string_view text) {
  std::string out;
  AppendTextHtml(out, text);
  return out;
}
