// Folders and scratch files, relative to the portal folder (the current
// directory once the server runs).
#pragma once

inline constexpr char kDataFolder[] = "QuintabelleData";
inline constexpr char kIconFolder[] = "QuintabelleData/Icon";
// A page that a module generated for the current request; sent as it is
// and deleted after the GET that sends it.
inline constexpr char kScratchPage[] = "tmp";
