// Folders and scratch files, relative to the portal folder (the current
// directory once the server runs).
#pragma once

inline constexpr char kDataFolder[] = "QuintabelleData";
inline constexpr char kIconFolder[] = "QuintabelleData/Icon";
// The name a generated page is answered under (it is held in memory, never
// written), and the file a rendered page too large for memory spills to,
// deleted as soon as the GET that sends it has it open.
inline constexpr char kScratchPage[] = "tmp";
