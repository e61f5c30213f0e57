#include "server/search/text_fold.h"

#include "server/core/char_reference.h"
#include "server/search/byte_find.h"
#include "server/core/sjis.h"

namespace search {

namespace {

// First bytes of folded units that stand for no character of the text's
// own: a reference (then its code point in three bytes of seven bits,
// each with the top bit set) and a byte that would otherwise read as the
// start of a longer unit (then that byte). No byte inside a longer unit
// is below 0x40 (trail bytes are not either), so such a byte is always a
// unit of its own: FindFolded starts walking units from the last one.
constexpr unsigned char kReferenceUnit = 0xFF;
constexpr unsigned char kLoneByteUnit = 0xFE;

// Half-width katakana and punctuation 0xA1 to 0xDF: the full-width
// character, and the one a following voiced (0xDE) or semi-voiced (0xDF)
// mark makes of it (0 where there is none).
struct HalfWidth {
  uint16_t plain;
  uint16_t voiced;
  uint16_t semiVoiced;
};

constexpr HalfWidth kHalfWidth[0xDF - 0xA1 + 1] = {
    {0x8142, 0, 0},      {0x8175, 0, 0},      {0x8176, 0, 0},      {0x8141, 0, 0},       // ｡｢｣､
    {0x8145, 0, 0},      {0x8392, 0, 0},      {0x8340, 0, 0},      {0x8342, 0, 0},       // ･ｦｧｨ
    {0x8344, 0, 0},      {0x8346, 0, 0},      {0x8348, 0, 0},      {0x8383, 0, 0},       // ｩｪｫｬ
    {0x8385, 0, 0},      {0x8387, 0, 0},      {0x8362, 0, 0},      {0x815B, 0, 0},       // ｭｮｯｰ
    {0x8341, 0, 0},      {0x8343, 0, 0},      {0x8345, 0x8394, 0}, {0x8347, 0, 0},       // ｱｲｳｴ
    {0x8349, 0, 0},      {0x834A, 0x834B, 0}, {0x834C, 0x834D, 0}, {0x834E, 0x834F, 0},  // ｵｶｷｸ
    {0x8350, 0x8351, 0}, {0x8352, 0x8353, 0}, {0x8354, 0x8355, 0}, {0x8356, 0x8357, 0},  // ｹｺｻｼ
    {0x8358, 0x8359, 0}, {0x835A, 0x835B, 0}, {0x835C, 0x835D, 0}, {0x835E, 0x835F, 0},  // ｽｾｿﾀ
    {0x8360, 0x8361, 0}, {0x8363, 0x8364, 0}, {0x8365, 0x8366, 0}, {0x8367, 0x8368, 0},  // ﾁﾂﾃﾄ
    {0x8369, 0, 0},      {0x836A, 0, 0},      {0x836B, 0, 0},      {0x836C, 0, 0},       // ﾅﾆﾇﾈ
    {0x836D, 0, 0},      {0x836E, 0x836F, 0x8370}, {0x8371, 0x8372, 0x8373},            // ﾉﾊﾋ
    {0x8374, 0x8375, 0x8376}, {0x8377, 0x8378, 0x8379}, {0x837A, 0x837B, 0x837C},       // ﾌﾍﾎ
    {0x837D, 0, 0},      {0x837E, 0, 0},      {0x8380, 0, 0},      {0x8381, 0, 0},       // ﾏﾐﾑﾒ
    {0x8382, 0, 0},      {0x8384, 0, 0},      {0x8386, 0, 0},      {0x8388, 0, 0},       // ﾓﾔﾕﾖ
    {0x8389, 0, 0},      {0x838A, 0, 0},      {0x838B, 0, 0},      {0x838C, 0, 0},       // ﾗﾘﾙﾚ
    {0x838D, 0, 0},      {0x838F, 0, 0},      {0x8393, 0, 0},      {0x814A, 0, 0},       // ﾛﾜﾝﾞ
    {0x814B, 0, 0},                                                                      // ﾟ
};

constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

bool IsHalfWidth(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// The one-byte folded unit of a character with lead byte 0x82, or 0: a
// full-width letter or digit as ASCII, and a hiragana whose trail byte is
// 0xA1 to 0xDF (ぃ to め) as that trail byte alone. No other character
// folds to a unit starting with those bytes (half-width katakana become
// full-width), so the hiragana stay apart from everything else while kept
// texts take a byte less for each of the commonest characters.
constexpr char Lead82Unit(unsigned char trail) {
  if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + trail - 0x4F);
  if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('a' + trail - 0x60);
  if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + trail - 0x81);
  if (trail >= 0xA1 && trail <= 0xDF) return static_cast<char>(trail);
  return 0;
}

// What the loop of FoldAll asks of every byte, by table: text mixes kinds
// of character at random, and tests in a row of branches cost most of the
// time when the processor cannot foresee them.
struct ByteTables {
  unsigned char lowered[256] = {};  // ASCII but "&": its folded byte; else 0
  bool lead[256] = {};
  bool trail[256] = {};
  char lead82[256] = {};  // Lead82Unit
};

constexpr ByteTables MakeByteTables() {
  ByteTables t;
  for (int c = 1; c < 0x80; ++c)
    t.lowered[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  t.lowered[static_cast<unsigned char>('&')] = 0;
  for (int c = 0; c < 256; ++c) {
    t.lead[c] = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    t.trail[c] = (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
    t.lead82[c] = Lead82Unit(static_cast<unsigned char>(c));
  }
  return t;
}

constexpr ByteTables kBytes = MakeByteTables();

// Writes folded bytes into room reserved beforehand (no character folds
// to more than twice its bytes) and, when kOrigins, each byte's origin.
template <bool kOrigins>
class FoldedOut {
 public:
  FoldedOut(std::string& out, std::vector<uint32_t>* origins, size_t textSize)
      : out_(out), origins_(origins), base_(out.size()) {
    out_.resize(base_ + 2 * textSize);
    bytes_ = out_.data() + base_;
    if constexpr (kOrigins) {
      originBase_ = origins_->size();
      origins_->resize(originBase_ + 2 * textSize);
      at_ = origins_->data() + originBase_;
    }
  }
  ~FoldedOut() {
    size_t written = static_cast<size_t>(bytes_ - (out_.data() + base_));
    out_.resize(base_ + written);
    if constexpr (kOrigins) origins_->resize(originBase_ + written);
  }
  FoldedOut(const FoldedOut&) = delete;
  FoldedOut& operator=(const FoldedOut&) = delete;

  void Put(char c, size_t origin) {
    *bytes_++ = c;
    if constexpr (kOrigins) *at_++ = static_cast<uint32_t>(origin);
  }
  void PutPair(uint16_t pair, size_t origin) {
    Put(static_cast<char>(pair >> 8), origin);
    Put(static_cast<char>(pair & 0xFF), origin);
  }
  // A double-byte character: as it stands, or as the one-byte unit when
  // unit is not 0. Both bytes are written either way (the room is there),
  // so the choice costs no branch.
  void PutDouble(char lead, char trail, char unit, size_t origin) {
    bytes_[0] = unit != 0 ? unit : lead;
    bytes_[1] = trail;
    size_t length = unit != 0 ? 1 : 2;
    bytes_ += length;
    if constexpr (kOrigins) {
      at_[0] = at_[1] = static_cast<uint32_t>(origin);
      at_ += length;
    }
  }

 private:
  std::string& out_;
  std::vector<uint32_t>* origins_;
  size_t base_;
  char* bytes_ = nullptr;
  size_t originBase_ = 0;
  uint32_t* at_ = nullptr;
};

// Folds the character at text[i] that FoldAll leaves to it: "&", a
// half-width character or a lone byte; returns the bytes of text it took.
template <bool kOrigins>
size_t FoldOne(std::string_view text, size_t i, FoldedOut<kOrigins>& out) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == '&') {
    uint32_t value = 0;
    size_t reference = PassedReferenceLength(text.substr(i), value);
    if (reference == 0) {
      out.Put('&', i);
      return 1;
    }
    out.Put(static_cast<char>(kReferenceUnit), i);
    out.Put(static_cast<char>(0x80 | ((value >> 14) & 0x7F)), i);
    out.Put(static_cast<char>(0x80 | ((value >> 7) & 0x7F)), i);
    out.Put(static_cast<char>(0x80 | (value & 0x7F)), i);
    return reference;
  }
  if (IsHalfWidth(c)) {
    const HalfWidth& half = kHalfWidth[c - 0xA1];
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (next == kVoicedMark && half.voiced != 0) {
      out.PutPair(half.voiced, i);
      return 2;
    }
    if (next == kSemiVoicedMark && half.semiVoiced != 0) {
      out.PutPair(half.semiVoiced, i);
      return 2;
    }
    out.PutPair(half.plain, i);
    return 1;
  }
  // A lead byte without its trail, or a byte that starts the units above:
  // marked, so it stays one character of its own.
  if (FoldedUnitLength(c) != 1) out.Put(static_cast<char>(kLoneByteUnit), i);
  out.Put(static_cast<char>(c), i);
  return 1;
}

// The common characters (ASCII but "&", double-byte characters) are
// folded in the loop itself; the rest go through FoldOne.
template <bool kOrigins>
void FoldAll(std::string_view text, std::string& out, std::vector<uint32_t>* origins) {
  FoldedOut<kOrigins> folded(out, origins, text.size());
  const size_t n = text.size();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < n) {
    unsigned char c = bytes[i];
    if (kBytes.lowered[c] != 0 || c == 0) {
      folded.Put(static_cast<char>(kBytes.lowered[c]), i);
      ++i;
      continue;
    }
    if (kBytes.lead[c] && i + 1 < n && kBytes.trail[bytes[i + 1]]) {
      unsigned char trail = bytes[i + 1];
      char unit = c == 0x82 ? kBytes.lead82[trail] : 0;
      folded.PutDouble(static_cast<char>(c), static_cast<char>(trail), unit, i);
      i += 2;
      continue;
    }
    i += FoldOne(text, i, folded);
  }
}

}  // namespace

size_t FoldedUnitLength(unsigned char first) {
  if (first < 0x80) return 1;
  if (first == kReferenceUnit) return 4;
  if (first == kLoneByteUnit || sjis::IsLeadByte(first)) return 2;
  return 1;
}

void FoldText(std::string_view text, std::string& out, std::vector<uint32_t>* origins) {
  // The search folds every text without origins: that loop keeps none.
  if (origins != nullptr)
    FoldAll<true>(text, out, origins);
  else
    FoldAll<false>(text, out, nullptr);
}

size_t FindFolded(std::string_view folded, std::string_view needle, size_t from) {
  // The byte search runs ahead; a hit counts only where a unit starts,
  // which walking the units up to it tells. The walk starts after the
  // last byte below 0x40 before the hit (a unit of its own), or where the
  // last walk ended.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(folded.data());
  size_t unit = from;
  for (size_t start = from;; start = unit) {
    size_t hit = FindBytes(folded, needle, start);
    if (hit == std::string_view::npos) return hit;
    size_t single = hit;
    while (single > unit && bytes[single - 1] >= 0x40) --single;
    if (single > unit) unit = single;
    while (unit < hit) unit += FoldedUnitLength(bytes[unit]);
    if (unit == hit) return hit;
  }
}

size_t StoredCharLength(std::string_view text, size_t i) {
  if (text[i] == '&') {
    size_t reference = PassedReferenceLength(text.substr(i));
    if (reference != 0) return reference;
  }
  return sjis::CharLength(text, i);
}

}  // namespace search
