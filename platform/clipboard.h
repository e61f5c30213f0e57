// The desktop clipboard, reached through a helper program that takes the
// text on its standard input.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Puts text (code page 932 bytes) on the clipboard as UTF-8. command is
// the helper with its arguments separated by blanks ("PROG ARG..."); when
// it is empty, the first available of wl-copy (Wayland), xclip and xsel
// (X) is used. The text is never placed in an argument. False when no
// helper is available, the text does not convert, or the helper fails.
bool SetClipboardText(std::string_view text, std::string_view command);

}  // namespace platform
