// Where a rendered page goes: memory while it is small, then the scratch
// file, so that even a huge template never has to fit in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file.h"

class RenderSink {
 public:
  // Pages up to memoryLimit bytes stay in memory; beyond that the copy
  // moves to spillPath.
  RenderSink(std::string spillPath, size_t memoryLimit)
      : spillPath_(std::move(spillPath)), memoryLimit_(memoryLimit) {}

  void Append(std::string_view data);
  // Writes out what is still buffered; false when the scratch file failed.
  bool Finish();

  bool Spilled() const { return spilled_; }
  const std::string& Memory() const { return memory_; }
  const std::string& SpillPath() const { return spillPath_; }

 private:
  std::string spillPath_;
  size_t memoryLimit_;
  std::string memory_;
  platform::File spill_;
  bool spilled_ = false;
  bool failed_ = false;
};
