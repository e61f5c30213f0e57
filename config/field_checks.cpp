/*
 * Checks the texts of the port and folder fields and, on a refusal, hands back the shared messages
 * from dialog_texts.
 */
#include "config/field_checks.h"

#include "config/dialog_texts.h"

bool CheckPortText(std::string_view text, int& port, std::string& message) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // One sign is allowed: "+80" gives 80, while "-0" gives 0 and is refused as out of range.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    message = kPortNotInteger;
    return false;
  }
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      message = kPortNotInteger;
      return false;
    }
    // Past the range the exact size no longer matters; stop before overflow.
    if (value <= kMaxPort) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < kMinPort || value > kMaxPort) {
    message = kPortOutOfRange;
    return false;
  }
  port = static_cast<int>(value);
  return true;
}

bool CheckFolderText(std::string_view text, std::string& message) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return true;
  message = kFolderHasLineBreak;
  return false;
}
