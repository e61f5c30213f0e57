// What BulkMemory does the same way on every system.
#include "platform/bulk_memory.h"

#include <utility>

namespace platform {

// The system-independent half of BulkMemory: a move hands the block over and leaves the source
// empty, so only one owner ever calls Release, and the destructor gives back whatever is still
// held.
BulkMemory::~BulkMemory() { Release(); }

BulkMemory::BulkMemory(BulkMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

BulkMemory& BulkMemory::operator=(BulkMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void BulkMemory::Shrink(size_t used) {
  const size_t page = PageSize();
  // Rounds up to whole pages: with 4096-byte pages, used 5000 keeps 8192, and used 0 keeps
  // nothing, so the whole block goes back.
  size_t kept = (used + page - 1) / page * page;
  if (data_ == nullptr || kept >= size_) return;
  if (kept == 0) {
    Release();
    return;
  }
  GiveBackFrom(kept);
  size_ = kept;
}

}  // namespace platform
