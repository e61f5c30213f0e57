#include "server/todo/image_signature.h"

#include <cstddef>

namespace {

using namespace std::string_view_literals;

// A format's mark at the start, a second mark further on where the format
// has one, and the least size of a file that holds an image at all.
struct ImageFormat {
  std::string_view mark;
  size_t secondOffset;
  std::string_view secondMark;
  size_t minimumSize;
};

constexpr ImageFormat kImageFormats[] = {
    {"\x89PNG\r\n\x1A\n"sv, 0, ""sv, 8},
    {"GIF87a"sv, 0, ""sv, 6},
    {"GIF89a"sv, 0, ""sv, 6},
    {"\xFF\xD8\xFF"sv, 0, ""sv, 3},
    // "BM" alone is two letters of any text: the info header's size, which
    // is below 256 in every version, must follow with its upper bytes zero.
    {"BM"sv, 16, "\0\0"sv, 26},
    // Reserved zero and type 1, then at least one directory entry.
    {"\0\0\1\0"sv, 0, ""sv, 22},
    {"RIFF"sv, 8, "WEBP"sv, 12},
};

}  // namespace

bool HasImageSignature(std::string_view content) {
  for (const ImageFormat& format : kImageFormats) {
    if (content.size() < format.minimumSize || !content.starts_with(format.mark)) continue;
    if (content.substr(format.secondOffset).starts_with(format.secondMark)) return true;
  }
  return false;
}
