#include "server/core/page_scope.h"

namespace {

// One thread writes pages: plain numbers do.
uint64_t lastPage = 0;
uint64_t currentPage = 0;

}  // namespace

PageScope::PageScope() { currentPage = ++lastPage; }

PageScope::~PageScope() { currentPage = 0; }

uint64_t PageScope::Current() { return currentPage; }
