// The one session of the password manager: a random token that the login
// hands to the browser in the cookie "acc", valid until it has not been
// used for kSessionSeconds.
#include "platform/random.h"
#include "server/core/wipe.h"
#include "server/pass/pass_system.h"

namespace {

// Token characters are the bytes from '@' (64) to '|' (124).
constexpr unsigned kFirstTokenByte = 64;
constexpr unsigned kTokenByteCount = 61;
// Random bytes at or above this are drawn again, so every character is
// equally likely.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kTokenByteCount;

constexpr std::string_view kCookieName = "acc=";

// Equal texts, in a time that does not depend on where they differ.
bool SameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

bool PassSystem::StartSession() {
  EndSession();
  unsigned char pool[64];
  size_t used = sizeof pool;
  while (sessionToken.size() < kTokenLength) {
    if (used == sizeof pool) {
      if (!platform::SecureRandomBytes(pool, sizeof pool)) {
        WipeBytes(pool, sizeof pool);
        EndSession();
        return false;
      }
      used = 0;
    }
    unsigned char byte = pool[used++];
    if (byte < kUnbiasedLimit) sessionToken += static_cast<char>(kFirstTokenByte + byte % kTokenByteCount);
  }
  WipeBytes(pool, sizeof pool);
  lastAccess = clock();
  cookiePending = 1;
  ++sessionSerial_;
  return true;
}

bool PassSystem::CheckSession(std::string_view text) {
  if (sessionToken.empty() || !SameToken(text, sessionToken)) return false;
  std::time_t now = clock();
  if (lastAccess == -1 || lastAccess <= now - kSessionSeconds) {
    // The session is over: its keys go now, not at the next login.
    ForgetKeys();
    EndSession();
    return false;
  }
  lastAccess = now;
  return true;
}

void PassSystem::EndSession() {
  lastAccess = -1;
  WipeString(sessionToken);
  cookiePending = 0;
}

void PassSystem::ForgetKeys() {
  storeKey.Clear();
  WipeString(rootDigest);
  importPending_.clear();
}

std::string PassSystem::TakeSessionCookie() {
  cookiePending = 0;
  return sessionToken;
}

std::string PassSystem::SessionName() const {
  return sessionToken.empty() ? std::string() : "pass-" + std::to_string(sessionSerial_);
}

bool PassSystem::CarriesSession(std::string_view cookie, std::string_view name) {
  return !name.empty() && name == SessionName() && HasValidSession(cookie);
}

bool PassSystem::SessionOpen(std::string_view name) const {
  return !name.empty() && name == SessionName() && lastAccess != -1 && lastAccess > clock() - kSessionSeconds;
}

bool PassSystem::HasValidSession(std::string_view cookie) {
  // Each cookie named exactly "acc" is tried, not a longer name that ends
  // in it; the browser may hold one per path. Its whole value must be the
  // token: one with more after it is another value.
  size_t pos = 0;
  while (pos < cookie.size()) {
    while (pos < cookie.size() && cookie[pos] == ' ') ++pos;
    size_t end = cookie.find(';', pos);
    if (end == std::string_view::npos) end = cookie.size();
    std::string_view pair = cookie.substr(pos, end - pos);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    if (pair.substr(0, kCookieName.size()) == kCookieName && CheckSession(pair.substr(kCookieName.size())))
      return true;
    pos = end + 1;
  }
  return false;
}
