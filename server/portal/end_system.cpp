// The stop link and the stop command.
#include "platform/notify.h"
#include "server/portal/portal.h"

void Portal::WriteEndSystemLink(std::string& out, const std::string& pageName) {
  out += "<a href=\"./" + pageName + "?system=ENDSYSTEM\">Quintabelleの終了</a>";
}

int Portal::HandleEndSystem() {
  if (platform::AskYesNo("Quintabelleを終了しますか？")) quitRequested = 1;
  return 0;
}
