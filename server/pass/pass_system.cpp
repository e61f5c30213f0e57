#include "server/pass/pass_system.h"

// The password manager is not built yet: it handles nothing and writes no
// block; the flags that the server core reads stay clear.

void PassSystem::Start() {
  noContent = 0;
  cookiePending = 0;
}

int PassSystem::HandleRequest(const std::string&, RequestInfo&) { return 0; }

void PassSystem::WriteLoginBlock(std::string&, const std::string&) {}

std::string PassSystem::TakeSessionCookie() {
  cookiePending = 0;
  return sessionToken;
}
