#include "server/memo/memo_system.h"

// The memo module is not built yet: it handles nothing and writes no block.

int MemoSystem::HandleRequest(const std::string&, RequestInfo&) { return 0; }

void MemoSystem::WriteMemoListBlock(std::string&, const std::string&) {}

void MemoSystem::WriteMemoFormBlock(std::string&, const std::string&) {}
