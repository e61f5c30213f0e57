// The month diary: one file per month in the data folder holding the day
// texts of that month, each in a section
//   "###DD###" CR LF, the text's lines each ending in CR LF, "<--EOM-->"
// with CR LF between sections and none after the last one. The most
// recently saved day comes last.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

// "QuintabelleData/YYYYMM.log".
std::string MonthFileName(int year, int month);

// One month file read into memory once, so a block that shows every day
// of the month reads the disk once.
class MonthDiary {
 public:
  // A missing or unreadable file holds no days.
  MonthDiary(int year, int month);

  // Appends the day's text to text. True when the day's section was found
  // whole; false when there is none (text unchanged) or its end line is
  // missing (text then holds the lines up to the end, each with CR LF).
  // The first section of the day wins.
  bool ReadDayText(std::string& text, int day) const;
  // The month file's content as read.
  const std::string& Content() const { return content_; }

 private:
  // Where the text of the day's first section begins: behind its header.
  size_t SectionStart(int day) const;

  std::string content_;
  // SectionStart of the days whose header has two digits (0 to 99).
  std::array<size_t, 100> sectionStart_;
};

// The same for a single day, reading the file for this call.
bool ReadDayText(std::string& text, int year, int month, int day);

// The day text of a posted value (still form-encoded): decoded, long lines
// broken, and a line that reads like a header or the end line given a
// trailing blank, so a typed text can neither end its section nor write
// into another day.
std::string DecodeDayText(std::string_view value);

// Replaces the day's sections by one new section at the end of the file,
// holding DecodeDayText of value. The month file is replaced whole, never
// left half written. False when the file could not be read or written;
// nothing is changed then.
bool SaveDayText(std::time_t date, std::string_view value);

// The file content after saving decodedText for day into the month file
// whose content is old (empty for a new file).
std::string WithDaySaved(std::string_view old, int day, std::string_view decodedText);
