/*
 * Builds the colour radio buttons of the entry forms from two fixed eight-colour palettes, chosen
 * by the name of the form's table, and marks a colour as checked by editing the built text.
 * ColourButtons runs first and CheckColour only inserts into its output. When firstChecked is set
 * and the entry's colour is a different one, both buttons carry "checked".
 */
#include "server/todo/todo_palette.h"

#include <array>

namespace {

using Palette = std::array<const char*, 8>;

struct NamedPalette {
  std::string_view table;
  Palette colours;
};

constexpr NamedPalette kPalettes[] = {
    {"WRITE1", {"FFFFFF", "77CCFF", "FFFF88", "88FFDD", "FF8888", "88FF88", "FF9966", "000000"}},
    {"WRITE2", {"FFFFFF", "DF0000", "008040", "0000FF", "C100C1", "FF80C0", "FF8040", "000000"}},
};

// Exact-name linear search; an unknown table gives null, and ColourButtons turns that into an
// empty string.
const Palette* FindPalette(std::string_view table) {
  for (const NamedPalette& palette : kPalettes)
    if (palette.table == table) return &palette.colours;
  return nullptr;
}

}  // namespace

std::string ColourButtons(std::string_view table, bool firstChecked) {
  const Palette* palette = FindPalette(table);
  if (palette == nullptr) return std::string();
  std::string out;
  bool first = true;
  for (const char* colour : *palette) {
    out.append("<input type=\"radio\" name=\"color\" value=\"#").append(colour).append("\"");
    if (first && firstChecked) out.append(" checked");
    out.append("><font color=\"#").append(colour).append("\">■</font>\r\n");
    first = false;
  }
  return out;
}

std::string CheckColour(std::string buttons, std::string_view colour) {
  std::string value = "value=\"#" + std::string(colour) + "\"";
  size_t at = buttons.find(value);
  // The mark goes right after the value's closing quote, so for "77CCFF" the text becomes
  // value="#77CCFF" checked>. The match is case-sensitive, so "77ccff" marks nothing.
  if (at != std::string::npos) buttons.insert(at + value.size(), " checked");
  return buttons;
}
