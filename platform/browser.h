// Opening an address in the user's browser.
#pragma once

#include <string>

namespace platform {

// Hands url to the desktop's browser and returns at once, without waiting
// for the browser (which may run for as long as the user keeps it open).
// False when no browser could be asked.
bool OpenInBrowser(const std::string& url);

}  // namespace platform
