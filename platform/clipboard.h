// The desktop clipboard, reached through a helper program that takes the
// text on its standard input.
#pragma once

#include <string_view>

namespace platform {

// Puts text (UTF-8) on the clipboard. command is the helper with its
// arguments separated by blanks ("PROG ARG..."); when it is empty, the
// first available of wl-copy (Wayland), xclip and xsel (X) is used. The
// text is never placed in an argument. False when no helper is available
// or the helper fails.
bool SetClipboardText(std::string_view text, std::string_view command);

// Empties the clipboard if it still holds text (UTF-8), as read back
// through the desktop's helper, so that what the user copied since stays.
// A command cannot be read back: it is run with empty input, whatever the
// clipboard holds. False when the clipboard could not be reached.
bool ClearClipboardText(std::string_view text, std::string_view command);

}  // namespace platform
