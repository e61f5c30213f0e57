// The module entry of the password manager and its start-up state.
#include "server/pass/pass_system.h"

#include "platform/profile.h"
#include "server/core/mode_table.h"
#include "server/core/params.h"
#include "server/pass/pass_messages.h"
#include "server/pass/wipe.h"

namespace {

constexpr size_t kModeCapacity = 100;
// Room for the digest text with its terminating zero, so setting the key
// never moves it to a new buffer and leaves a copy behind.
constexpr size_t kDigestCapacity = 64;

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
  rootDigest.reserve(kDigestCapacity);
  sessionToken.reserve(kTokenLength);
  noContent = 0;
  nextMainView = 0;
  EndSession();
}

int PassSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  // The modes that need a session. The manager pages, the folder and item
  // commands and the copy join this table as they are built; until then
  // they answer with the error page like any unknown mode.
  static constexpr ModeEntry<PassSystem> kModes[] = {
      {"RootPassConfig",
       [](PassSystem& p, const std::string& s, RequestInfo& r) { return p.ChangeRootPassword(s, r); }},
  };
  std::string mode = GetParam(params, "mode", 5, kModeCapacity);
  if (mode.empty()) return 0;
  if (mode == "login") {
    // Only the redirect that answers a form post carries the cookie; a
    // login by a link would leave it for whichever post came next.
    if (request.method != "POST") return 0;
    if (Login(params, request)) return 1;
    return WriteMessagePage(request, loginFault_ ? kErrorMessage : kWrongPasswordMessage);
  }
  if (mode == "logoff") {
    EndSession();
    return 1;
  }
  // Without a session the request is not ours: the page itself is sent.
  if (!HasValidSession(request.cookie)) return 0;
  for (const ModeEntry<PassSystem>& entry : kModes)
    if (entry.mode == mode) {
      if (entry.run(*this, params, request) != 0) return 1;
      break;
    }
  return WriteMessagePage(request, kErrorMessage);
}
