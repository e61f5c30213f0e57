// The date a command chose for the next block of its module to show.
#pragma once

#include "server/calendar/local_date.h"

struct ShownDate {
  int pending = 0;  // 1 until a block has shown the date
  int year = 0;
  int month = 0;
  int day = 0;

  void Choose(const CalendarDate& date) {
    pending = 1;
    year = date.year;
    month = date.month;
    day = date.day;
  }
};
