// Start-up in its fixed order, and the end of the program.
#include "server/portal/portal_app.h"

#include "platform/file.h"
#include "platform/notify.h"
#include "platform/profile.h"
#include "platform/signals.h"
#include "server/core/sjis.h"
#include "server/http/http_server.h"

namespace {

constexpr int kDefaultPort = 80;
// Connections the system completes before the loop takes them. A browser
// opens several at once; with a short queue the rest would wait a second
// or more for their retry while the machine is busy.
constexpr int kBacklog = 256;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int Fail(const char* message) {
  platform::ShowMessage(message);
  return 1;
}

}  // namespace

int PortalApp::Start() {
  platform::InstallStopSignals();
  // Sockets need no library start-up here.

  // A second server ends at once and says nothing; the first keeps serving.
  if (!instanceMutex.Acquire(options_.instance)) return 0;

  exeFolder = FolderOf(platform::ExecutablePath());
  settingsPath = options_.settingsPath.empty() ? exeFolder + "Quintabelle.ini"
                                               : options_.settingsPath;
  if (!platform::IsRegularFile(settingsPath))
    return Fail("設定ファイル(Quintabelle.ini)が見つかりません\r\nQuintabelleは終了します。");
  // The settings path must survive the change of folder below.
  if (settingsPath[0] != '/') settingsPath = platform::CurrentDirectory() + "/" + settingsPath;

  portalFolder = platform::ReadProfileString(settingsPath, "SYSTEM", "MY_PORTAL_DIR", "");
  // The server goes on from where it stands when the folder cannot be entered.
  if (sjis::EqualsNoCase(portalFolder, "exe"))
    platform::ChangeDirectory(exeFolder);
  else if (!portalFolder.empty())
    platform::ChangeDirectory(portalFolder);
  int port = platform::ReadProfileInt(settingsPath, "SYSTEM", "HTTP_PORT", kDefaultPort);

  portal.Init(settingsPath);
  portal.pass.clipboardCommand = options_.clipboardCommand;

  platform::ListenError error;
  platform::Socket listener = platform::Listen(static_cast<uint16_t>(port), kBacklog, error);
  switch (error) {
    case platform::ListenError::None:
      break;
    case platform::ListenError::Create:
      return Fail("通信用ソケットの作成に失敗しました。\nQuintabelleは終了します。");
    case platform::ListenError::Bind:
      return Fail("通信設定のバインドに失敗しました。\nQuintabelleは終了します。");
    case platform::ListenError::Listen:
      return Fail("予期しない通信エラーが発生しました。\nQuintabelleは終了します。");
  }
  HttpServer server(portal);
  bool served = server.Run(listener);
  // A copied password does not outlive the server on the clipboard.
  portal.pass.ForgetClipboard();
  if (!served) return Fail("接続時にエラーが発生しました。\nQuintabelleは終了します。");
  return 0;
}

void PortalApp::Finish() { instanceMutex.Release(); }
