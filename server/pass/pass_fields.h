// The fields of the password manager's forms and links, found by their
// whole name (FormField). A plain text search would take "ID" inside an
// item named "My ID", or "Memo" inside a password, and store the wrong
// value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Folder ids and item identifiers in links and forms are 8 digits; a
// value longer than this is refused.
inline constexpr size_t kIdentifierLimit = 11;

// Reads a field into value, form-decoded when decode is set. False when
// the raw value is longer than limit (it is refused, never cut) or when a
// required field is missing or empty; a missing optional field is empty.
bool ReadField(std::string_view params, std::string_view name, size_t limit, bool required,
               bool decode, std::string& value);

// What a typed field may hold: at most limit bytes once decoded, and what
// the store can keep (one line; no end mark). required: not empty. The
// memo is decoded with the forced line breaks of every posted multi-line
// text.
struct TypedFieldRule {
  const char* name;     // the form field
  const char* caption;  // as the form shows it
  size_t limit;
  bool required;
  bool multiLine;  // the memo: lines, and its own end mark is refused too
};

// Limits of typed fields in bytes, once decoded: what a line of the store
// holds with room to spare, and a memo below the store's 2048 bytes.
inline constexpr size_t kNameLimit = 255;
inline constexpr size_t kUrlLimit = 1023;
inline constexpr size_t kMemoLimit = 2047;

// The typed fields of the manager's forms: a new folder's name, a folder's
// new name, and the item's fields in the order of its form.
inline constexpr TypedFieldRule kFolderName = {"newdir", "フォルダ名", kNameLimit, true, false};
inline constexpr TypedFieldRule kNewFolderName = {"dirname", "フォルダ名", kNameLimit, true, false};
inline constexpr TypedFieldRule kItemFields[] = {
    {"ItemName", "アイテム名", kNameLimit, true, false},
    {"ID", "ID", kNameLimit, false, false},
    {"Password", "Password", kNameLimit, false, false},
    {"URL", "URL", kUrlLimit, false, false},
    {"Memo", "メモ", kMemoLimit, false, true},
};

// Reads and decodes a typed field into value. Empty when it may be taken,
// else the sentence that says which field is wrong and why, with its limit
// in bytes and in characters.
std::string ReadTypedField(std::string_view params, const TypedFieldRule& rule, std::string& value);
// The same checks of a value from elsewhere (an imported file).
std::string CheckTypedValue(const TypedFieldRule& rule, const std::string& value);

// The typed fields a form of the manager carried, each with its caption,
// to be shown again when the form is refused, so nothing typed is lost.
std::string TypedFields(std::string_view params);
