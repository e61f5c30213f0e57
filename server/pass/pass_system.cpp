// The module entry of the password manager and its start-up state.
#include "server/pass/pass_system.h"

#include "platform/profile.h"
#include "server/core/command_error.h"
#include "server/core/mode_table.h"
#include "server/core/params.h"
#include "server/core/wipe.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_messages.h"

namespace {

constexpr size_t kModeCapacity = 100;
// Room for the digest text with its terminating zero, so setting the key
// never moves it to a new buffer and leaves a copy behind.
constexpr size_t kDigestCapacity = 64;
// A form of the manager sent once its session is over.
constexpr char kSessionEnded[] =
    "パスワードマネージャーのログインが切れています（15分間使われなかったか、ログオフされました）。"
    "ページを開き直してログインしてから、もう一度お試しください。";
// The longest clipboard delay the settings may ask for: a day.
constexpr long kLongestClipboardSeconds = 86400;

// ClipboardClearSeconds: a whole number of seconds, else the default.
int ClipboardSeconds(std::string_view settingsText) {
  std::string value;
  if (!platform::FindProfileValue(settingsText, "PASS", "ClipboardClearSeconds", value) || value.empty() ||
      value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos)
    return PassSystem::kClipboardClearSeconds;
  long seconds = std::stol(value);
  return seconds <= kLongestClipboardSeconds ? static_cast<int>(seconds) : PassSystem::kClipboardClearSeconds;
}

// A mode table entry that runs one operation of the module.
template <int (PassSystem::*Operation)(const std::string&, RequestInfo&)>
int Run(PassSystem& pass, const std::string& params, RequestInfo& request) {
  return (pass.*Operation)(params, request);
}

}  // namespace

PassSystem::~PassSystem() {
  WipeString(rootDigest);
  WipeString(sessionToken);
  WipeString(initialRootPassword);
}

void PassSystem::Start(std::string_view settingsText) {
  std::string value;
  if (platform::FindProfileValue(settingsText, "PASS", "InitialRootPassword", value))
    initialRootPassword.swap(value);
  WipeString(value);
  clipboardClearSeconds = ClipboardSeconds(settingsText);
  // Format 1 only when asked for by name; anything else writes format 2.
  storeFormat = platform::FindProfileValue(settingsText, "PASS", "StoreFormat", value) && value == "1" ? 1 : 2;
  rootDigest.reserve(kDigestCapacity);
  sessionToken.reserve(kTokenLength);
  noContent = 0;
  nextMainView = 0;
  EndSession();
}

int PassSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  // The modes that need a session.
  static constexpr ModeEntry<PassSystem> kModes[] = {
      {"ShowMgr", Run<&PassSystem::WriteManagerPage>},
      {"ShowDir", Run<&PassSystem::WriteFolderTreePage>},
      {"ShowMain", Run<&PassSystem::WriteMainPage>},
      {"ShowRootPassConfig", Run<&PassSystem::WriteRootPassPage>},
      {"ShowCreateNewDir", Run<&PassSystem::WriteNewFolderPage>},
      {"ShowCreateNewItem", Run<&PassSystem::WriteNewItemPage>},
      {"RootPassConfig", Run<&PassSystem::ChangeRootPassword>},
      {"CreateNewDir", Run<&PassSystem::CreateFolder>},
      {"CreateNewItem", Run<&PassSystem::CreateItem>},
      {"PreviewItems", Run<&PassSystem::WritePreviewPage>},
      {"Copy", Run<&PassSystem::CopyToClipboard>},
      {"ShowItemEdit", Run<&PassSystem::WriteItemEditPage>},
      {"ItemEdit", Run<&PassSystem::EditItem>},
      {"ItemDel", Run<&PassSystem::DeleteItem>},
      {"ItemMove", Run<&PassSystem::MoveItem>},
      {"EditDir", Run<&PassSystem::RenameFolder>},
      {"DelDir", Run<&PassSystem::DeleteFolder>},
      {"ReloadMgr", Run<&PassSystem::ReloadManager>},
      {"ShowCsv", Run<&PassSystem::WriteCsvPage>},
      {"ExportCsv", Run<&PassSystem::ExportCsv>},
      {"ImportCsv", Run<&PassSystem::PreviewImport>},
      {"ImportAdd", Run<&PassSystem::FinishImport>},
      {"ImportCancel", Run<&PassSystem::CancelImport>},
  };
  // The pages a login post leads to, for anyone: they show no data.
  static constexpr ModeEntry<PassSystem> kLoginPages[] = {
      {"LoginFailed", Run<&PassSystem::WriteWrongPasswordPage>},
      {"LoginPaused", Run<&PassSystem::WriteLoginPausedPage>},
  };
  std::string mode = GetParam(params, "mode", 5, kModeCapacity);
  if (mode.empty()) return 0;
  if (mode == "login") {
    // Only the redirect that answers a form post carries the cookie; a
    // login by a link would leave it for whichever post came next.
    if (request.method != "POST") return 0;
    return AnswerLogin(params, request);
  }
  if (mode == "logoff") {
    ForgetKeys();
    EndSession();
    return WriteMessagePage(request, kLoggedOffMessage + PortalLink(request)) ? 1 : 0;
  }
  for (const ModeEntry<PassSystem>& entry : kLoginPages)
    if (entry.mode == mode) return request.method == "GET" ? entry.run(*this, params, request) : 0;
  const ModeEntry<PassSystem>* found = nullptr;
  for (const ModeEntry<PassSystem>& entry : kModes)
    if (entry.mode == mode) found = &entry;
  // Without a session a form gets the page that says why nothing was done,
  // a link of the manager the page that leads out of its frames.
  if (!HasValidSession(request.cookie)) {
    if (request.method == "POST") return RefuseCommand(request, kSessionEnded, TypedFields(params));
    return found != nullptr && WriteSessionEndedPage(request) ? 1 : 0;
  }
  // A page kept after a form post goes only to this session.
  request.pageSession = SessionName();
  if (found != nullptr && found->run(*this, params, request) != 0) return 1;
  // A refusal that says why is answered with its own page.
  if (request.error.status != 0) return 0;
  return WriteMessagePage(request, kErrorMessage);
}

PassFolder* PassSystem::FindLinkedFolder(const std::string& params, std::string& hash) {
  std::string dir;
  if (!ReadField(params, "item", kIdentifierLimit, true, false, hash) ||
      !ReadField(params, "dir", kIdentifierLimit, true, false, dir))
    return nullptr;
  return FindFolder(dir);
}
