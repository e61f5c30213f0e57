// The server program.
#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/notify.h"
#include "server/portal/options.h"
#include "server/portal/portal_app.h"

int main(int argc, char** argv) {
  AppOptions options;
  std::string error;
  // Bad options end the program with status 2, after the reason and the usage text go to standard
  // error and before any notification setup or portal start.
  if (!ParseOptions(argc, argv, options, error)) {
    platform::UseStartingConsole();
    std::fprintf(stderr, "quintabelle: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    platform::UseStartingConsole();
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("quintabelle " QB_VERSION);
    return 0;
  }
  // Message boxes carry the program's file name without extension as title.
  std::string title = platform::ExecutablePath();
  // Without a "/", find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept.
  // "/usr/bin/qb.exe" gives "qb.exe", then "qb".
  title = title.substr(title.find_last_of('/') + 1);
  title = title.substr(0, title.find('.'));
  platform::ConfigureNotify({options.notify, options.answer, title.empty() ? "quintabelle" : title});
  PortalApp app(options);
  int status = app.Start();
  app.Finish();
  return status;
}
