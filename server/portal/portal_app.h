// The server program: start-up in its fixed order, then the accept loop
// serving the portal.
#pragma once

#include <string>

#include "platform/instance_lock.h"
#include "server/portal/options.h"
#include "server/portal/portal.h"

class PortalApp {
 public:
  explicit PortalApp(AppOptions options) : options_(std::move(options)) {}

  // Runs the whole server; returns the program's exit status.
  int Start();
  // Releases the single-instance lock; runs once at program end.
  void Finish();

  std::string exeFolder;  // ends in "/"
  platform::InstanceLock instanceMutex;
  std::string portalFolder;
  Portal portal;
  std::string settingsPath;

 private:
  AppOptions options_;
};
