// What the settings tool learns from the user's desktop session: whether
// a display is there and where autostart entries live. The one place of
// the tool that reads the environment. Linux: config/desktop_env.cpp;
// Windows: config/windows/desktop_env.cpp.
#pragma once

#include <string>
#include <vector>

// The server's file name beside the tool, and the autostart entry's name
// in its folder.
extern const char kServerFileName[];
extern const char kAutostartFileName[];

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

// Creates (or replaces) the autostart entry at path that runs command (the
// server and its arguments, UTF-8), making its folder when needed.
bool WriteAutostartEntry(const std::string& path, const std::vector<std::string>& command);
