// Whether a file is an image, told by its first bytes alone: a file name
// can say anything.
#pragma once

#include <string_view>

// True when content starts as a PNG, GIF, JPEG, BMP, ICO or WebP file does.
bool HasImageSignature(std::string_view content);
