#include "server/calendar/cale_system.h"

// The calendar module is not built yet: it handles nothing and writes no block.

int CaleSystem::HandleRequest(const std::string&, RequestInfo&) { return 0; }

void CaleSystem::WriteMonthBlock(std::string&, const std::string&, MonthStyle) {}
