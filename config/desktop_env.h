// What the settings tool learns from the user's desktop session: whether
// a display is there and where autostart entries live. The one place of
// the tool that reads the environment.
#pragma once

#include <string>

// A display the toolkit can open: it speaks X11, so DISPLAY (which a
// Wayland session sets for its X server as well).
bool HasDisplay();

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or
// not absolute; empty when neither can be found.
std::string AutostartFolder();

// path made absolute against the current folder.
std::string AbsolutePath(const std::string& path);

// Makes folder and the folders on its way; true when it is there.
bool MakeFolders(const std::string& folder);
