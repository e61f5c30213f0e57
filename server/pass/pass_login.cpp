// The root password: the login block, the login, and the change of the
// password. The root password itself is never kept: its digest is the key
// of the store, and opening the store with it is the password check.
#include <algorithm>

#include "platform/file.h"
#include "server/core/bounded_param.h"
#include "server/core/command_error.h"
#include "server/core/params.h"
#include "server/core/wipe.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

namespace {

// A longer login password is cut, as the field always was.
constexpr size_t kRootPassCapacity = 256;
// A longer new password is refused, not cut: a cut password would not be
// the one the user typed at the next login.
constexpr size_t kNewPassLimit = 127;
// The limit counts the password as the form sends it.
constexpr char kNewPassTooLong[] =
    "新しいルートパスワードが長すぎます。送信される形で 127 バイトまでです（英数字は 1 文字 1 バイト、"
    "記号は 3 バイト、全角文字は 6 バイトと数えます）。短いパスワードにしてください。";

}  // namespace

void PassSystem::WriteLoginBlock(std::string& out, const std::string& pageName) {
  out.append("\r\n");
  WriteFormStart(out, pageName, "login");
  out.append(
      "<table border=0 cellspacing=0><tr><td>\r\n"
      "<input type=password name=rootpass size=15 class=\"input_form\">\r\n"
      "</td><td>\r\n"
      "<input type=submit value=\"パスワード管理\"  class=\"input_form\">\r\n"
      "</td></tr></table></form>\r\n");
}

bool PassSystem::Login(const std::string& params, RequestInfo& request) {
  loginFault_ = false;
  // The digest is taken of the value as it arrived, not decoded.
  std::string password = GetParam(params, "rootpass", 9, kRootPassCapacity);
  WipeOnExit wipePassword(password);
  const std::string& text = password.empty() ? initialRootPassword : password;
  std::string digest;
  WipeOnExit wipeDigest(digest);
  digest.reserve(rootDigest.capacity());
  // Without a digest nothing is tried: no store opens without its key.
  if (!makeDigest(text, digest)) return false;
  // The store is tried under the new key; when it does not open, the key
  // and the folders of the session that is open come back, so a wrong
  // password cannot end it.
  std::vector<PassFolder> open;
  StoreKey openKey;
  open.swap(folders);
  openKey.Swap(storeKey);
  rootDigest.swap(digest);
  if (!LoadStore(text)) {
    rootDigest.swap(digest);
    folders.swap(open);
    storeKey.Swap(openKey);
    return false;
  }
  // The unsalted digest is a quick way to test guesses: kept only where
  // it is the key that saves use.
  if (storeFormat != 1) WipeString(rootDigest);
  importPending_.clear();
  if (!StartSession()) {
    loginFault_ = true;
    return false;
  }
  request.SetFilePath(request.filePath + kManagerQuery);
  return true;
}

int PassSystem::AnswerLogin(const std::string& params, RequestInfo& request) {
  // During a pause the password is not even tried.
  if (LoginPauseLeftMs() > 0) {
    request.SetFilePath(request.filePath + kLoginPausedQuery);
    return 1;
  }
  if (Login(params, request)) {
    wrongLogins = 0;
    return 1;
  }
  if (loginFault_) return WriteMessagePage(request, kErrorMessage);
  CountWrongLogin();
  // A page of its own address, so a reload shows it again.
  request.SetFilePath(request.filePath + (LoginPauseLeftMs() > 0 ? kLoginPausedQuery : kLoginFailedQuery));
  return 1;
}

void PassSystem::CountWrongLogin() {
  if (++wrongLogins < kFreeWrongLogins) return;
  // The pause doubles with each wrong password after the free ones.
  int64_t pauseMs = kFirstPauseMs;
  for (int n = kFreeWrongLogins; n < wrongLogins && pauseMs < kLongestPauseMs; ++n) pauseMs *= 2;
  loginPauseEndMs = monotonicMs() + std::min(pauseMs, kLongestPauseMs);
}

int64_t PassSystem::LoginPauseLeftMs() {
  if (wrongLogins < kFreeWrongLogins) return 0;
  return std::max<int64_t>(0, loginPauseEndMs - monotonicMs());
}

int PassSystem::WriteWrongPasswordPage(const std::string&, RequestInfo& request) {
  // A format 2 store that does not open is either: its authentication
  // cannot tell a wrong password from a changed byte.
  std::string file;
  platform::File store = platform::File::OpenRead(kPassStorePath);
  bool sealed = store.IsOpen() && store.ReadExact(file, kSealedHeaderSize) && IsSealedStore(file);
  if (!sealed) return WriteMessagePage(request, std::string(kWrongPasswordMessage) + PortalLink(request));
  std::string message = kDamagedOrWrongMessage;
  message.append(platform::Exists(kPassStoreBackupPath) ? kBackupAdvice : kNoBackupAdvice);
  return WriteMessagePage(request, message + PortalLink(request));
}

int PassSystem::WriteLoginPausedPage(const std::string&, RequestInfo& request) {
  int64_t leftMs = LoginPauseLeftMs();
  std::string message = "\r\n<p>";
  if (leftMs == 0) {
    message.append("ログインできます。もう一度パスワードを入力してください。");
  } else {
    // Whole seconds, rounded up, and the clock time they end at.
    int64_t seconds = (leftMs + 999) / 1000;
    std::tm local{};
    platform::ToLocalTime(clock() + static_cast<std::time_t>(seconds), local);
    message.append("パスワードの誤りが続いたため、ログインを少しの間止めています。");
    message.append(platform::FormatTime("%H:%M:%S", local)).append("（あと ");
    message.append(std::to_string(seconds)).append(" 秒）を過ぎてから、もう一度お試しください。");
  }
  message.append("</p>").append(PortalLink(request));
  return WriteMessagePage(request, message);
}

int PassSystem::ChangeRootPassword(const std::string& params, RequestInfo& request) {
  // Only from the form post: a password in an address would stay in the
  // browser's history.
  if (request.method != "POST") return 0;
  std::string password;
  WipeOnExit wipePassword(password);
  if (!ReadBoundedParam(params, "newpass", 8, kNewPassLimit, password)) return RefuseCommand(request, kNewPassTooLong);
  if (password.empty()) return 0;
  std::string digest;
  WipeOnExit wipeDigest(digest);
  digest.reserve(rootDigest.capacity());
  if (!makeDigest(password, digest)) return 0;
  // The old keys come back when the store cannot be written under the new
  // ones; either way the ones left over are wiped. A new password gets a
  // new salt.
  StoreKey oldKey;
  oldKey.Swap(storeKey);
  rootDigest.swap(digest);
  if ((storeFormat != 1 && !storeKey.DeriveNew(password, storeKdf)) || !SaveStore()) {
    rootDigest.swap(digest);
    storeKey.Swap(oldKey);
    return 0;
  }
  if (storeFormat != 1) WipeString(rootDigest);
  NoteDone("ルートパスワードを変更しました。次のログインからは新しいパスワードを使ってください。");
  return WriteReloadPage(request);
}
