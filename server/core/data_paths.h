// Folders and scratch files, relative to the portal folder (the current
// directory once the server runs).
#pragma once

inline constexpr char kDataFolder[] = "QuintabelleData";
inline constexpr char kIconFolder[] = "QuintabelleData/Icon";
// The name a generated page is answered under. It is held in memory and
// never written; a rendered page too large for memory spills to a nameless
// scratch file in the data folder, never to this name in the portal.
inline constexpr char kScratchPage[] = "tmp";
