// Memo names: the file names of memos in the portal folder. A memo name
// can only name a memo: it ends in ".txt", so no portal page, settings
// file or other file of the folder can be written as a memo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

inline constexpr size_t kMemoNameLimit = 255;

// True for the name of a memo file: 1 to 255 bytes, in the program and on
// disk (FitsOnDisk), ending in ".txt"
// (without regard to case), with no control character, no drive or folder
// part (":", "\" or "/", looked for character by character so a second
// byte of a double-byte character never counts) and not hidden (no
// leading "."). The one test of what a memo is: the list, the memo page,
// saving and removing all use it.
bool IsMemoFileName(std::string_view name);

// A listed entry that is a memo: a file (no folder) with a memo's name.
// The memo list and the search list the same memos.
bool IsMemoFile(const platform::DirEntry& entry);

// The memo name for a typed subject: ".txt" is added when the subject does
// not end in it. Empty optional when the result is no memo name.
std::optional<std::string> MemoNameOfSubject(std::string_view subject);

// True when the memo name of the subject (".txt" added as above) is
// longer than a memo name may be.
bool IsMemoNameTooLong(std::string_view subject);

// The name read from a form field or link, decoded as forms are ("%XX",
// "+" as a blank), then checked as a memo name (subjects get ".txt" added
// first). Empty optional when missing, empty, too long or refused.
std::optional<std::string> ReadMemoName(std::string_view params, std::string_view field);
std::optional<std::string> ReadMemoSubject(std::string_view params, std::string_view field);

// The name itself when no file of the folder has it, else the first free
// "stem (2).txt", "stem (3).txt", ... (the stem cut on a character
// boundary when the name would pass 255 bytes, in the program or on
// disk). Empty optional when none is free.
std::optional<std::string> FreeMemoName(std::string_view name);
