#include "platform/bulk_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

size_t RoundUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

BulkMemory::BulkMemory(size_t size) {
  if (size == 0) return;
  // Whole huge pages on a huge page's boundary: taken one more than
  // needed, and the ends cut off.
  size_t wanted = RoundUp(size, kHugePage);
  void* mapped = ::mmap(nullptr, wanted + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  char* start = static_cast<char*>(mapped);
  char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
  if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
  size_t after = static_cast<size_t>(start + wanted + kHugePage - (aligned + wanted));
  if (after > 0) ::munmap(aligned + wanted, after);
  // Only advice: without huge pages the memory works all the same.
  ::madvise(aligned, wanted, MADV_HUGEPAGE);
  data_ = aligned;
  size_ = wanted;
}

size_t BulkMemory::PageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

void BulkMemory::GiveBackFrom(size_t kept) { ::munmap(data_ + kept, size_ - kept); }

void BulkMemory::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
