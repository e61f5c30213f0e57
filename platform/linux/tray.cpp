// No notification icon on Linux: the server is seen in the browser and
// stopped by its page's link or a signal.
#include "platform/tray.h"

namespace platform {

struct TrayIcon::State {};

TrayIcon::TrayIcon() = default;
TrayIcon::~TrayIcon() = default;
void TrayIcon::Show(const TrayTexts&) {}
void TrayIcon::Hide() {}
bool TrayIcon::TakeStopRequest() { return false; }

}  // namespace platform
