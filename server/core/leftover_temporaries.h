// Start-up clean-up of saves that a crash or a kill interrupted.
#pragma once

// Removes the temporary files of interrupted saves from the portal folder,
// the data folder and the icon folder (only names of the saves' own
// pattern; the stored files themselves were never touched by them), and
// the scratch page "tmp" that older builds left in the portal folder.
void RemoveLeftoverTemporaries();
