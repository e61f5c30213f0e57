// A block of memory taken from the system in one piece, for much data kept
// for long: the system brings its pages in as few steps as it can (huge
// pages on Linux), where memory got piece by piece costs a step for every
// page, and on a virtual machine such a step is dear.
#pragma once

#include <cstddef>

namespace platform {

class BulkMemory {
 public:
  BulkMemory() = default;
  // At least size bytes; empty when the system gives none.
  explicit BulkMemory(size_t size);
  ~BulkMemory();
  BulkMemory(BulkMemory&& other) noexcept;
  BulkMemory& operator=(BulkMemory&& other) noexcept;
  BulkMemory(const BulkMemory&) = delete;
  BulkMemory& operator=(const BulkMemory&) = delete;

  char* Data() { return data_; }
  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Gives back everything after the first used bytes (from the next page
  // on); Size() tells what stays.
  void Shrink(size_t used);

 private:
  // The system's halves: its page size, and giving back the block's pages
  // from kept on (kept < size_, a multiple of the page size) or all of it.
  static size_t PageSize();
  void GiveBackFrom(size_t kept);
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
