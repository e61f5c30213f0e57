// Password manager.
#pragma once

#include <string>

#include "server/core/request_info.h"

class PassSystem {
 public:
  // Prepares the manager's state at start-up.
  void Start();
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteLoginBlock(std::string& out, const std::string& pageName);
  // Hands the session cookie to the next redirect, once.
  std::string TakeSessionCookie();

  int noContent = 0;      // answer the GET with 204 and no page
  int cookiePending = 0;  // the next redirect carries sessionToken
  std::string sessionToken;
};
