#include "server/calendar/week_system.h"

// The week module is not built yet: it handles nothing and writes no block.

int WeekSystem::HandleRequest(const std::string&, RequestInfo&) { return 0; }

void WeekSystem::WriteWeekBlock(std::string&, const std::string&) {}
