// The root password: the login block, the login, and the change of the
// password. The root password itself is never kept: its digest is the key
// of the store, and opening the store with it is the password check.
#include "server/core/bounded_param.h"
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
  // Without a digest the key is left empty, and no store opens with that.
  if (!makeDigest(text, rootDigest) || !LoadStore()) {
    EndSession();
    return false;
  }
  if (!StartSession()) {
    loginFault_ = true;
    return false;
  }
  request.SetFilePath(request.filePath + kManagerQuery);
  return true;
}

int PassSystem::ChangeRootPassword(const std::string& params, RequestInfo& request) {
  // Only from the form post: a password in an address would stay in the
  // browser's history.
  if (request.method != "POST") return 0;
  std::string password;
  WipeOnExit wipePassword(password);
  if (!ReadBoundedParam(params, "newpass", 8, kNewPassLimit, password) || password.empty()) return 0;
  std::string digest;
  WipeOnExit wipeDigest(digest);
  digest.reserve(rootDigest.capacity());
  if (!makeDigest(password, digest)) return 0;
  // The old key comes back when the store cannot be written under the new
  // one; either way the one left over is wiped.
  rootDigest.swap(digest);
  if (!SaveStore()) {
    rootDigest.swap(digest);
    return 0;
  }
  return WriteReloadPage(request);
}
