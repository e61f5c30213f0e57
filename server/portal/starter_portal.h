// The first start of an installed program: the default portal folder is
// made as a copy of the starter portal it carries.
#pragma once

#include <string>

// Copies starterPortal (its pages, icons and sub-folders) into folder,
// which must not exist yet: a folder of the user's is never written over.
// False when folder exists or cannot be made; a missing starter gives an
// empty folder, which still serves.
bool MakeStarterPortal(const std::string& starterPortal, const std::string& folder);
