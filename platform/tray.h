// The server's icon in the desktop's notification area while it serves.
// Windows: the taskbar's notification area. Linux shows none: its desktops
// differ too much. The icon lives on a thread of its own, so that an open
// menu never holds up an answer: "open" starts the default browser there,
// and "stop" only leaves a request that the server's thread takes.
#pragma once

#include <memory>
#include <string>

namespace platform {

struct TrayTexts {
  std::string tooltip;    // Shift-JIS, as every text of the program
  std::string url;        // what "open" and a double-click show
  std::string openLabel;  // the menu's two entries
  std::string stopLabel;
};

class TrayIcon {
 public:
  TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  // Shows the icon. Where the desktop has no notification area yet (or
  // none at all), the icon comes once one appears; the server goes on
  // serving meanwhile.
  void Show(const TrayTexts& texts);
  // Takes the icon away; also when the object goes.
  void Hide();
  // True, once, after the menu's stop entry was chosen.
  bool TakeStopRequest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
