// Checks of the dialog's fields, shared by the dialog and the command line
// so both refuse the same texts with the same words.
#pragma once

#include <string>
#include <string_view>

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

// The port field must hold a whole number (blanks around it and a sign
// allowed) from kMinPort to kMaxPort. False with message set otherwise
// (Shift-JIS, from dialog_texts.h).
bool CheckPortText(std::string_view text, int& port, std::string& message);

// The folder is written as one settings line: a line break in it would
// end the value and start a line of its own.
bool CheckFolderText(std::string_view text, std::string& message);
