// Start-up in its fixed order, and the end of the program.
#include "server/portal/portal_app.h"

#include <cstdio>

#include "platform/browser.h"
#include "platform/charset.h"
#include "platform/file.h"
#include "platform/notify.h"
#include "platform/profile.h"
#include "platform/settings_place.h"
#include "platform/signals.h"
#include "platform/socket.h"
#include "server/core/sjis.h"
#include "server/http/http_server.h"
#include "server/portal/starter_portal.h"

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

int Fail(std::string_view message) {
  platform::ShowMessage(message);
  return 1;
}

constexpr char kBindFailed[] = "通信設定のバインドに失敗しました。\nQuintabelleは終了します。";

// The bind message with the port and, where the system told it, the cause.
std::string BindFailure(int port, platform::ListenError error) {
  std::string number = std::to_string(port);
  std::string message = std::string(kBindFailed) + "\n";
  if (error == platform::ListenError::BindInUse)
    return message + "ポート " + number +
           " はほかのプログラムが使っています。そのプログラムを終了するか、設定ツールで別のポートを指定してください。";
  if (error == platform::ListenError::BindDenied)
    return message + "1024 未満のポート（" + number +
           "）を開くには管理者の権限が必要です。設定ツールで 1024 以上のポート（8080 など）を指定してください。";
  return message + "ポート " + number + " を開けませんでした。";
}

// The portal folder that could not be entered, named so the user can mend
// the setting: serving from elsewhere would only answer 404 and leave a
// data folder in the wrong place.
std::string NoPortalFolder(const std::string& folder) {
  return "ポータルのフォルダ「" + platform::ProgramFormOf(folder) +
         "」に移動できません。フォルダがあるか、設定ファイルの MY_PORTAL_DIR を確かめてください。\nQuintabelleは終了します。";
}

// The first start of an installed program says where its files went and
// what to open: it may have been started from a menu or a terminal with
// nothing else to tell the user.
void SayFirstStart(const platform::SettingsPlace& place) {
  std::printf("quintabelle: wrote the settings file %s\n", platform::Utf8FormOf(place.settingsPath).c_str());
  std::printf("quintabelle: your portal folder is %s\n", platform::Utf8FormOf(place.portalFolder).c_str());
  std::printf("quintabelle: open http://localhost:%d/ in a browser on this computer\n", platform::kStarterPort);
  std::fflush(stdout);
}

// The settings of an installed program are the user's own: the first
// start writes them with the defaults. False when they cannot be written.
bool PrepareUserSettings(const platform::SettingsPlace& place, const std::string& exeFolder) {
  if (!place.perUser || platform::Exists(place.settingsPath)) return true;
  if (!platform::WriteDefaultSettings(place, platform::StarterFolder(exeFolder))) return false;
  SayFirstStart(place);
  return true;
}

void OpenPortal(int port) { platform::OpenInBrowser("http://localhost:" + std::to_string(port) + "/"); }

}  // namespace

int PortalApp::Start() {
  platform::InstallStopSignals();
  if (!platform::StartSockets()) return Fail("Windows ソケットの初期化に失敗しました。");

  exeFolder = FolderOf(platform::ExecutablePath());
  platform::SettingsPlace place = platform::FindSettingsPlace(options_.settingsPath, exeFolder);
  // A second server ends at once and says nothing; the first keeps serving.
  // Asked to open the portal (a menu entry chosen again), it opens the
  // first one's.
  if (!instanceMutex.Acquire(options_.instance)) {
    if (options_.open)
      OpenPortal(platform::ReadProfileInt(place.settingsPath, "SYSTEM", "HTTP_PORT", kDefaultPort));
    return 0;
  }
  settingsPath = place.settingsPath;
  if (!PrepareUserSettings(place, exeFolder))
    return Fail("設定ファイル(" + settingsPath + ")を作成できません\r\nQuintabelleは終了します。");
  if (!platform::IsRegularFile(settingsPath))
    return Fail("設定ファイル(Quintabelle.ini)が見つかりません\r\nQuintabelleは終了します。");
  // The settings path must survive the change of folder below.
  settingsPath = platform::AbsolutePath(settingsPath);

  portalFolder = platform::ReadProfileString(settingsPath, "SYSTEM", "MY_PORTAL_DIR", "");
  // Without the setting the server serves from where it stands.
  std::string folder = sjis::EqualsNoCase(portalFolder, "exe") ? exeFolder : portalFolder;
  // The default portal folder of an installed program starts as the
  // starter portal; one that exists is the user's and stays as it is.
  if (place.perUser && folder == place.portalFolder && !platform::Exists(folder))
    MakeStarterPortal(platform::StarterFolder(exeFolder) + "portal", folder);
  if (!folder.empty() && !platform::ChangeDirectory(folder)) return Fail(NoPortalFolder(folder));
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
    case platform::ListenError::BindInUse:
    case platform::ListenError::BindDenied:
      return Fail(BindFailure(port, error));
    case platform::ListenError::Listen:
      return Fail("予期しない通信エラーが発生しました。\nQuintabelleは終了します。");
  }
  // The icon shows the address; its menu opens the portal or stops.
  std::string address = "http://localhost:" + std::to_string(port) + "/";
  portal.tray.Show({"Quintabelle - " + address, address, "ポータルを開く", "Quintabelleを終了"});
  if (options_.open) OpenPortal(port);
  HttpServer server(portal, settingsPath);
  bool served = server.Run(listener);
  portal.tray.Hide();
  // A copied password does not outlive the server on the clipboard.
  portal.pass.ForgetClipboard();
  if (!served) return Fail("接続時にエラーが発生しました。\nQuintabelleは終了します。");
  return 0;
}

void PortalApp::Finish() { instanceMutex.Release(); }
