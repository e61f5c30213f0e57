#include "server/search/byte_find.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {

namespace {

#if defined(__SSE2__)
// Sixteen places at a time are tested for the needle's first and last
// byte together; only where both stand are the bytes between compared.
// In Shift-JIS text a lead byte alone (the usual first byte) stands
// everywhere, the pair far more seldom.
size_t FindWide(std::string_view text, std::string_view needle, size_t from) {
  const size_t n = needle.size();
  const char* bytes = text.data();
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  size_t i = from;
  for (; i + n - 1 + 16 <= text.size(); i += 16) {
    __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + n - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
    while (mask != 0) {
      size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(bytes + at + 1, needle.data() + 1, n - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
  return text.find(needle, i);
}
#endif

}  // namespace

size_t FindBytes(std::string_view text, std::string_view needle, size_t from) {
#if defined(__SSE2__)
  if (needle.size() >= 2 && from < text.size()) return FindWide(text, needle, from);
#endif
  return text.find(needle, from);
}

}  // namespace search
