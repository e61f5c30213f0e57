// The commands that change the store: make, rename and delete a folder;
// make, edit, delete and move an item. Each saves the whole store and
// answers with the page that reloads the manager; when the store cannot be
// written, the model goes back to what the file holds and the command
// fails.
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "server/core/make_hash.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_system.h"

namespace {

// Field limits in bytes as sent; a longer value refuses the command.
constexpr size_t kNameLimit = 255;
constexpr size_t kIconLimit = 127;
constexpr size_t kUrlLimit = 1023;

// The time texts that new identifiers are made from.
constexpr char kFolderIdFormat[] = "%H:%M:%S%y/%m/%d(%a)";
constexpr char kItemHashFormat[] = "%S%H:%M:%S%y/%m/(%a%S%d";

// The item fields of the new item and edit forms; false when one is
// refused or the memo is missing.
bool ReadItemFields(const std::string& params, PassItem& item) {
  std::optional<std::string> memo = ReadMemo(params);
  if (!memo) return false;
  item.Memo = std::move(*memo);
  // The icon is a file name as the form sent it, stored undecoded.
  return ReadField(params, "ItemName", kNameLimit, true, true, item.ItemName) &&
         ReadField(params, "Dir", kIdentifierLimit, true, false, item.Dir) &&
         ReadField(params, "ID", kNameLimit, false, true, item.ID) &&
         ReadField(params, "Password", kNameLimit, false, true, item.Password) &&
         ReadField(params, "Icon", kIconLimit, false, false, item.Icon) &&
         ReadField(params, "URL", kUrlLimit, false, true, item.URL);
}

}  // namespace

std::string PassSystem::MakeIdentifier(const char* timeFormat) {
  std::tm local{};
  platform::ToLocalTime(clock(), local);
  return MakeHash(platform::FormatTime(timeFormat, local));
}

int PassSystem::FinishCommand(RequestInfo& request, std::vector<PassFolder>& before) {
  if (!SaveStore()) {
    folders.swap(before);
    return 0;
  }
  return WriteReloadPage(request) ? 1 : 0;
}

int PassSystem::CreateFolder(const std::string& params, RequestInfo& request) {
  PassFolder folder;
  if (!ReadField(params, "newdir", kNameLimit, true, true, folder.name)) return 0;
  folder.id = FreeFolderId(folders, MakeIdentifier(kFolderIdFormat));
  std::vector<PassFolder> before = folders;
  InsertFolderByName(std::move(folder));
  if (FinishCommand(request, before) == 0) return 0;
  // The next manager offers the form again, for several in a row.
  nextMainView = 1;
  return 1;
}

int PassSystem::RenameFolder(const std::string& params, RequestInfo& request) {
  std::string dir, name;
  if (!ReadField(params, "dir", kIdentifierLimit, true, false, dir) ||
      !ReadField(params, "dirname", kNameLimit, true, true, name))
    return 0;
  std::vector<PassFolder> before = folders;
  PassFolder* folder = FindFolder(dir);
  if (folder == nullptr) return 0;
  // The folder keeps its place, even where the new name sorts elsewhere.
  folder->name = std::move(name);
  return FinishCommand(request, before);
}

int PassSystem::DeleteFolder(const std::string& params, RequestInfo& request) {
  std::string dir;
  if (!ReadField(params, "dir", kIdentifierLimit, true, false, dir)) return 0;
  std::vector<PassFolder> before = folders;
  auto folder = std::find_if(folders.begin(), folders.end(), [&](const PassFolder& f) { return f.id == dir; });
  // A folder already gone still reloads the manager.
  if (folder != folders.end()) folders.erase(folder);
  return FinishCommand(request, before);
}

int PassSystem::CreateItem(const std::string& params, RequestInfo& request) {
  PassItem item;
  if (!ReadItemFields(params, item)) return 0;
  PassFolder* folder = FindFolder(item.Dir);
  if (folder == nullptr) return 0;
  item.Hash = FreeItemHash(folders, MakeIdentifier(kItemHashFormat));
  std::vector<PassFolder> before = folders;
  InsertItemByName(*folder, std::move(item));
  folder->expanded = true;
  if (FinishCommand(request, before) == 0) return 0;
  nextMainView = 2;
  return 1;
}

int PassSystem::EditItem(const std::string& params, RequestInfo& request) {
  std::string hash, oldDir;
  PassItem item;
  if (!ReadField(params, "Hash", kIdentifierLimit, true, false, hash) ||
      !ReadField(params, "OldDir", kIdentifierLimit, true, false, oldDir) || !ReadItemFields(params, item))
    return 0;
  PassFolder* from = FindFolder(oldDir);
  PassFolder* to = FindFolder(item.Dir);
  if (from == nullptr || to == nullptr) return 0;
  std::vector<PassFolder> before = folders;
  size_t old = FindItem(*from, hash);
  if (old < from->items.size()) {
    item.Hash = from->items[old].Hash;  // the item keeps its identifier
    from->items.erase(from->items.begin() + static_cast<long>(old));
  } else {
    // Gone since the form was made: it comes back as a new item, with an
    // identifier of its own.
    item.Hash = FreeItemHash(folders, MakeIdentifier(kItemHashFormat));
  }
  InsertItemByName(*to, std::move(item));
  to->expanded = true;
  return FinishCommand(request, before);
}

int PassSystem::DeleteItem(const std::string& params, RequestInfo& request) {
  std::string hash;
  PassFolder* folder = FindLinkedFolder(params, hash);
  if (folder == nullptr) return 0;
  std::vector<PassFolder> before = folders;
  size_t item = FindItem(*folder, hash);
  if (item < folder->items.size()) folder->items.erase(folder->items.begin() + static_cast<long>(item));
  folder->expanded = true;
  return FinishCommand(request, before);
}

int PassSystem::MoveItem(const std::string& params, RequestInfo& request) {
  std::string hash, moveTo;
  PassFolder* from = FindLinkedFolder(params, hash);
  if (from == nullptr || !ReadField(params, "moveto", kIdentifierLimit, true, false, moveTo)) return 0;
  std::vector<PassFolder> before = folders;
  size_t item = FindItem(*from, hash);
  // An item already gone: nothing moves, the manager is reloaded.
  if (item == from->items.size()) return FinishCommand(request, before);
  PassFolder* to = FindFolder(moveTo);
  if (to == nullptr) return 0;
  PassItem moved = std::move(from->items[item]);
  from->items.erase(from->items.begin() + static_cast<long>(item));
  InsertItemByName(*to, std::move(moved));
  to->expanded = true;
  return FinishCommand(request, before);
}
