// The store's items as CSV, to move them to and from other password
// managers: written in the six columns Group, Title, Username, Password,
// URL, Notes; read in those (by their names, other columns ignored) or in
// the columns of Bitwarden's export. The file is UTF-8; the program's
// texts are Shift-JIS with character references for what it lacks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/pass/pass_store.h"

// One row that can be added: the name of its folder and its fields.
struct CsvItem {
  CsvItem() = default;
  CsvItem(const CsvItem&) = default;
  CsvItem(CsvItem&&) noexcept = default;
  CsvItem& operator=(const CsvItem&) = default;
  CsvItem& operator=(CsvItem&&) noexcept = default;
  ~CsvItem();

  std::string folder;
  PassItem item;  // Hash and Dir are left empty: given when added
};

// A row that cannot be read: the line it starts on and why.
struct CsvProblem {
  size_t line = 0;
  std::string reason;
};

struct CsvImport {
  // Empty when the file can be read; else why not (no known header).
  std::string refusal;
  std::vector<CsvItem> items;
  std::vector<CsvProblem> problems;
};

// Every item of every folder, a header row first, each field quoted, rows
// ending in CR LF; references become the characters they name.
std::string WriteItemsCsv(const std::vector<PassFolder>& folders);
// Reads an exported file. A row that cannot be read (broken quoting, the
// wrong number of fields, no UTF-8, a field over the forms' limits or one
// the store cannot hold) is listed; the others are taken.
CsvImport ReadItemsCsv(std::string_view csv);
