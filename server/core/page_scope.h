// One page being written. While a PageScope lives, the blocks of the page
// share what they read from the disk (a month file that two calendars
// show, the icon folder that two forms list): each is read once for the
// page. Between pages every read goes to the disk, so a page is one
// snapshot and anything changed before it, by the server or by another
// program, shows in it.
#pragma once

#include <cstdint>

class PageScope {
 public:
  PageScope();
  ~PageScope();
  PageScope(const PageScope&) = delete;
  PageScope& operator=(const PageScope&) = delete;

  // The page being written, a number no earlier page had; 0 between pages.
  static uint64_t Current();
};
