// The copy of an item's ID or password to the desktop clipboard, so it can
// be pasted elsewhere without ever being shown in a page.
#include "platform/clipboard.h"
#include "server/core/wipe.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_system.h"

namespace {

// "id", "pass" or "idpass".
constexpr size_t kChoiceLimit = 11;

}  // namespace

int PassSystem::CopyToClipboard(const std::string& params, RequestInfo& request) {
  // Only a GET is answered with no content; the buttons send one.
  if (request.method != "GET") return 0;
  std::string what, hash;
  const PassFolder* folder = FindLinkedFolder(params, hash);
  if (folder == nullptr || !ReadField(params, "obj", kChoiceLimit, true, false, what)) return 0;
  size_t found = FindItem(*folder, hash);
  if (found == folder->items.size()) return 0;
  const PassItem* item = &folder->items[found];
  std::string text;
  WipeOnExit wipeText(text);
  if (what == "id")
    text = item->ID;
  else if (what == "pass")
    text = item->Password;
  else if (what == "idpass")
    text = item->ID + item->Password;
  else
    return 0;
  // The answer is the same whether the clipboard took the text or not.
  PutClipboardText(text);
  noContent = 1;
  return 1;
}

bool PassSystem::PutClipboardText(std::string_view text) {
  return platform::SetClipboardText(text, clipboardCommand);
}
