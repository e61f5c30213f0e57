#include "server/todo/image_signature.h"

#include <cstddef>

#include "server/core/sjis.h"

namespace {

using namespace std::string_view_literals;

// A format's mark at the start, a second mark further on where the format
// has one, the least size of a file that holds an image at all, and the
// file name extensions it goes by, in small letters.
struct ImageFormat {
  std::string_view mark;
  size_t secondOffset;
  std::string_view secondMark;
  size_t minimumSize;
  std::string_view extensions[2];
};

constexpr ImageFormat kImageFormats[] = {
    {"\x89PNG\r\n\x1A\n"sv, 0, ""sv, 8, {"png"}},
    {"GIF87a"sv, 0, ""sv, 6, {"gif"}},
    {"GIF89a"sv, 0, ""sv, 6, {"gif"}},
    {"\xFF\xD8\xFF"sv, 0, ""sv, 3, {"jpg", "jpeg"}},
    // "BM" alone is two letters of any text: the info header's size, which
    // is below 256 in every version, must follow with its upper bytes zero.
    {"BM"sv, 16, "\0\0"sv, 26, {"bmp"}},
    // Reserved zero and type 1, then at least one directory entry.
    {"\0\0\1\0"sv, 0, ""sv, 22, {"ico"}},
    {"RIFF"sv, 8, "WEBP"sv, 12, {"webp"}},
};

const ImageFormat* FormatOf(std::string_view content) {
  for (const ImageFormat& format : kImageFormats) {
    if (content.size() < format.minimumSize || !content.starts_with(format.mark)) continue;
    if (content.substr(format.secondOffset).starts_with(format.secondMark)) return &format;
  }
  return nullptr;
}

}  // namespace

bool HasImageSignature(std::string_view content) { return FormatOf(content) != nullptr; }

bool NamedAsItsImageType(std::string_view fileName, std::string_view content) {
  const ImageFormat* format = FormatOf(content);
  size_t dot = fileName.rfind('.');
  if (format == nullptr || dot == std::string_view::npos) return false;
  for (std::string_view extension : format->extensions)
    if (!extension.empty() && sjis::EqualsNoCase(fileName.substr(dot + 1), extension)) return true;
  return false;
}
