// Where a rendered page goes: memory while it is small, then a scratch
// file in the private data folder, so that even a huge template never has
// to fit in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file.h"

class RenderSink {
 public:
  // Pages up to memoryLimit bytes stay in memory; beyond that the copy
  // moves to a scratch file made new in spillFolder (File::CreateScratch):
  // no name a link could stand at, and nothing left on the disk.
  // buffer lends its capacity to the copy, so a server rendering page
  // after page does not take fresh memory from the system each time.
  RenderSink(std::string spillFolder, size_t memoryLimit, std::string buffer = {})
      : spillFolder_(std::move(spillFolder)), memoryLimit_(memoryLimit), memory_(std::move(buffer)) {
    memory_.clear();
  }

  void Append(std::string_view data);
  // Writes out what is still buffered; false when the scratch file failed.
  bool Finish();

  bool Spilled() const { return spilled_; }
  const std::string& Memory() const { return memory_; }
  // Hands the buffer back for the next page.
  std::string TakeBuffer() { return std::move(memory_); }
  // The scratch file after Finish, at its start and ready to be sent;
  // closed when the page was not spilled or the file failed.
  platform::File TakeSpill();

 private:
  std::string spillFolder_;
  size_t memoryLimit_;
  std::string memory_;
  platform::File spill_;
  bool spilled_ = false;
  bool failed_ = false;
};
