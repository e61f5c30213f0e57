#include "platform/bulk_memory.h"

#include <windows.h>

#include <utility>

namespace platform {

namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

size_t RoundUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

// Plain pages: large ones need a privilege that users do not hold.
BulkMemory::BulkMemory(size_t size) {
  if (size == 0) return;
  size_t wanted = RoundUp(size, PageSize());
  void* block = VirtualAlloc(nullptr, wanted, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) return;
  data_ = static_cast<char*>(block);
  size_ = wanted;
}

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
  size_t kept = RoundUp(used, PageSize());
  if (data_ == nullptr || kept >= size_) return;
  if (kept == 0) {
    Release();
    return;
  }
  // The address space stays reserved; its pages go back.
  VirtualFree(data_ + kept, size_ - kept, MEM_DECOMMIT);
  size_ = kept;
}

void BulkMemory::Release() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
