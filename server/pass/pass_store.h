// The password store's model (folders of items) and its plain text: the
// header line, the folder section, the item records grouped by folder, the
// end mark and the blanks that fill the last cipher block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One account record; the fields in their order in the file. Its memory is
// wiped when it goes: every field may be a secret.
struct PassItem {
  PassItem() = default;
  PassItem(const PassItem&) = default;
  PassItem(PassItem&&) noexcept = default;
  PassItem& operator=(const PassItem&) = default;
  PassItem& operator=(PassItem&&) noexcept = default;
  ~PassItem();

  std::string Hash;      // identifier, kept through edits and moves
  std::string Dir;       // id of the folder that holds the item
  std::string ItemName;
  std::string ID;
  std::string Password;
  std::string Icon;      // file name in the icon folder, or empty
  std::string URL;
  std::string Memo;      // lines joined by CR LF
};

struct PassFolder {
  PassFolder() = default;
  PassFolder(const PassFolder&) = default;
  PassFolder(PassFolder&&) noexcept = default;
  PassFolder& operator=(const PassFolder&) = default;
  PassFolder& operator=(PassFolder&&) noexcept = default;
  ~PassFolder();

  std::string id;
  std::string name;
  std::vector<PassItem> items;
  bool expanded = false;  // shown opened once by the folder tree; never stored
};

inline constexpr char kStoreHeader[] = "###Quintabelle PasswordMnager###";
inline constexpr char kNewStoreFolderId[] = "00000000";
inline constexpr char kNewStoreFolderName[] = "一般";

// The plain text of the store. Its buffer is allocated once at its final
// size, so no copy of it is left behind in freed memory.
std::string FormatStoreText(const std::vector<PassFolder>& folders);
// Rebuilds folders (emptied first) from a deciphered plain text; false when
// the text is not a whole store (wrong key or damaged file).
bool ParseStoreText(std::string_view text, std::vector<PassFolder>& folders);

// The first folder whose id equals id byte for byte, or none.
PassFolder* FindFolder(std::vector<PassFolder>& folders, std::string_view id);
// The index of the first item of folder whose Hash equals hash without
// regard to case; folder.items.size() when there is none.
size_t FindItem(const PassFolder& folder, std::string_view hash);
// Before the first folder whose name compares greater without regard to
// case, else at the end.
void InsertFolderByName(std::vector<PassFolder>& folders, PassFolder folder);
// The same by ItemName inside the folder, after items of equal name; the
// item's Dir becomes the folder's id.
void InsertItemByName(PassFolder& folder, PassItem item);

// A new identifier that no folder (FreeFolderId) or no item of any folder
// (FreeItemHash) has yet: made when free, else the next free 8-digit
// value after it, so each command finds exactly the one it was meant for.
std::string FreeFolderId(const std::vector<PassFolder>& folders, std::string made);
std::string FreeItemHash(const std::vector<PassFolder>& folders, std::string made);

// What the format can hold. A line field: no CR or LF, no end mark, fewer
// than 2048 bytes. A memo: no record or end mark, fewer than 2048 bytes.
bool IsStoreLine(std::string_view value);
bool IsStoreMemo(std::string_view memo);
// Every field fits and every item's Dir names its own folder, so the text
// reads back as it was written.
bool FitsStoreFormat(const std::vector<PassFolder>& folders);
