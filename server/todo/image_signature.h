// Whether a file is an image, told by its first bytes alone: a file name
// can say anything.
#pragma once

#include <string_view>

// True when content starts as a PNG, GIF, JPEG, BMP, ICO or WebP file does.
bool HasImageSignature(std::string_view content);

// True when content is such an image and fileName ends in that format's
// extension, in any case (".png"; ".jpg" or ".jpeg"; ".gif", ".bmp", ".ico",
// ".webp"): an icon is served by its name, so the name must say "image".
bool NamedAsItsImageType(std::string_view fileName, std::string_view content);
