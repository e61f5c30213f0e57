#include "platform/bulk_memory.h"

#include <windows.h>

namespace platform {

size_t BulkMemory::PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

namespace {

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

void BulkMemory::GiveBackFrom(size_t kept) {
  // The address space stays reserved; its pages go back.
  VirtualFree(data_ + kept, size_ - kept, MEM_DECOMMIT);
}

void BulkMemory::Release() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
