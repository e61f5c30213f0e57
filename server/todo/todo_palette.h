// The colour buttons of the entry forms and the edit page.
#pragma once

#include <string>
#include <string_view>

// The eight buttons of palette "WRITE1" or "WRITE2" (any other name gives
// none); with firstChecked the white first button carries "checked".
std::string ColourButtons(std::string_view table, bool firstChecked);

// Marks the button of colour (six digits, no "#") as checked: " checked"
// goes after the first value="#colour". Nothing changes when no button
// has that colour.
std::string CheckColour(std::string buttons, std::string_view colour);
