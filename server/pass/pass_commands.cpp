// The commands that change the store: make, rename and delete a folder;
// make, edit, delete and move an item. Each saves the whole store and
// answers with the page that reloads the manager; when the store cannot be
// written, the model goes back to what the file holds and the command
// fails.
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "server/core/command_error.h"
#include "server/core/form_field.h"
#include "server/core/html_escape.h"
#include "server/core/make_hash.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_system.h"

namespace {

// The icon is a file name as the form sent it.
constexpr size_t kIconLimit = 127;

constexpr std::string_view kItemMark = "[itm]";

constexpr char kFolderGone[] =
    "選ばれたフォルダが見つかりません（削除されたのかもしれません）。フォルダを選び直してください。";
constexpr char kNoMemoField[] = "フォームの内容が足りません（メモの欄がありません）。";

// The time texts that new identifiers are made from.
constexpr char kFolderIdFormat[] = "%H:%M:%S%y/%m/%d(%a)";
constexpr char kItemHashFormat[] = "%S%H:%M:%S%y/%m/(%a%S%d";

// Refuses the form with message, showing what was typed; 0.
int Refuse(RequestInfo& request, const std::string& params, std::string_view message) {
  // The link of the refusal leads back to the manager, in the whole window.
  request.SetFilePath(request.filePath + kManagerQuery);
  return RefuseCommand(request, message, TypedFields(params));
}

// The item fields of the new item and edit forms into item; empty when
// they may be taken, else what is wrong.
std::string ReadItemFields(const std::string& params, PassItem& item) {
  if (!FormField(params, "Memo")) return kNoMemoField;
  std::string PassItem::*const targets[] = {&PassItem::ItemName, &PassItem::ID, &PassItem::Password,
                                             &PassItem::URL, &PassItem::Memo};
  for (size_t i = 0; i < std::size(kItemFields); ++i) {
    std::string problem = ReadTypedField(params, kItemFields[i], item.*targets[i]);
    if (!problem.empty()) return problem;
  }
  // The folder is chosen from a list; the icon is stored undecoded.
  if (!ReadField(params, "Dir", kIdentifierLimit, true, false, item.Dir) ||
      !ReadField(params, "Icon", kIconLimit, false, false, item.Icon))
    return kCommandRefused;
  return std::string();
}

// A folder name from rule's field; empty when it may be taken.
std::string ReadFolderName(const std::string& params, const TypedFieldRule& rule, std::string& name) {
  std::string problem = ReadTypedField(params, rule, name);
  // A folder line reading so would end the store's folder list.
  if (problem.empty() && name == kItemMark) problem = "フォルダ名「[itm]」は使えません。";
  return problem;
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
  if (request.method == "GET") {
    request.redirectToPage = true;
    request.SetFilePath(request.filePath + kReloadQuery);
    return 1;
  }
  return WriteReloadPage(request) ? 1 : 0;
}

void PassSystem::ShowItemNext(const std::string& dir, const std::string& hash) {
  nextMainView = 3;
  nextMainFolder = dir;
  nextMainItem = hash;
}

int PassSystem::CreateFolder(const std::string& params, RequestInfo& request) {
  PassFolder folder;
  std::string problem = ReadFolderName(params, kFolderName, folder.name);
  if (!problem.empty()) return Refuse(request, params, problem);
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
  if (!ReadField(params, "dir", kIdentifierLimit, true, false, dir)) return 0;
  std::string problem = ReadFolderName(params, kNewFolderName, name);
  if (!problem.empty()) return Refuse(request, params, problem);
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
  std::string problem = ReadItemFields(params, item);
  if (!problem.empty()) return Refuse(request, params, problem);
  PassFolder* folder = FindFolder(item.Dir);
  if (folder == nullptr) return Refuse(request, params, kFolderGone);
  item.Hash = FreeItemHash(folders, MakeIdentifier(kItemHashFormat));
  std::string dir = item.Dir, hash = item.Hash;
  std::vector<PassFolder> before = folders;
  InsertItemByName(*folder, std::move(item));
  folder->expanded = true;
  if (FinishCommand(request, before) == 0) return 0;
  // The next manager shows the new item.
  ShowItemNext(dir, hash);
  return 1;
}

int PassSystem::EditItem(const std::string& params, RequestInfo& request) {
  std::string hash, oldDir;
  PassItem item;
  if (!ReadField(params, "Hash", kIdentifierLimit, true, false, hash) ||
      !ReadField(params, "OldDir", kIdentifierLimit, true, false, oldDir))
    return 0;
  std::string problem = ReadItemFields(params, item);
  if (!problem.empty()) return Refuse(request, params, problem);
  PassFolder* from = FindFolder(oldDir);
  PassFolder* to = FindFolder(item.Dir);
  if (from == nullptr || to == nullptr) return Refuse(request, params, kFolderGone);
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
  std::string shownHash = item.Hash;
  InsertItemByName(*to, std::move(item));
  to->expanded = true;
  if (FinishCommand(request, before) == 0) return 0;
  ShowItemNext(to->id, shownHash);
  return 1;
}

int PassSystem::DeleteItem(const std::string& params, RequestInfo& request) {
  std::string hash;
  PassFolder* folder = FindLinkedFolder(params, hash);
  if (folder == nullptr) return 0;
  std::vector<PassFolder> before = folders;
  size_t item = FindItem(*folder, hash);
  std::string name;
  if (item < folder->items.size()) {
    name = EscapeHtml(folder->items[item].ItemName);
    folder->items.erase(folder->items.begin() + static_cast<long>(item));
  }
  folder->expanded = true;
  if (FinishCommand(request, before) == 0) return 0;
  if (!name.empty()) NoteDone("アイテム「" + name + "」を削除しました。");
  return 1;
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
  std::string movedHash = moved.Hash;
  InsertItemByName(*to, std::move(moved));
  to->expanded = true;
  if (FinishCommand(request, before) == 0) return 0;
  ShowItemNext(to->id, movedHash);
  return 1;
}

int PassSystem::FinishImport(const std::string&, RequestInfo& request) {
  if (importPending_.empty())
    return RefuseCommand(request, "追加するアイテムがありません（読み込みは取り消されたか、もう追加されています）。");
  std::vector<PassFolder> before = folders;
  for (const CsvItem& row : importPending_) {
    // A folder of that name takes the item; nothing there is replaced.
    PassFolder* folder = nullptr;
    for (PassFolder& f : folders)
      if (folder == nullptr && f.name == row.folder) folder = &f;
    if (folder == nullptr) {
      PassFolder made;
      made.id = FreeFolderId(folders, MakeIdentifier(kFolderIdFormat));
      made.name = row.folder;
      std::string id = made.id;
      InsertFolderByName(std::move(made));
      folder = FindFolder(id);
    }
    PassItem item = row.item;
    item.Hash = FreeItemHash(folders, MakeIdentifier(kItemHashFormat));
    InsertItemByName(*folder, std::move(item));
  }
  // Rows that could not be saved wait for another try.
  if (FinishCommand(request, before) == 0) return 0;
  importPending_.clear();
  return 1;
}
