/*
 * Buffers a page in memory and, once it passes the limit, writes the buffer to a scratch file at
 * each overflow; Finish flushes the rest and TakeSpill hands over the rewound file.
 */
#include "server/core/render_sink.h"

void RenderSink::Append(std::string_view data) {
  memory_.append(data);
  if (memory_.size() <= memoryLimit_) return;
  if (!spilled_) {
    spill_ = platform::File::CreateScratch(spillFolder_);
    spilled_ = true;
    failed_ = !spill_.IsOpen();
  }
  if (!failed_ && !spill_.Write(memory_)) failed_ = true;
  memory_.clear();
}

bool RenderSink::Finish() {
  if (!spilled_) return true;
  if (!failed_ && !spill_.Write(memory_)) failed_ = true;
  memory_.clear();
  if (failed_) spill_.Close();
  return !failed_;
}

platform::File RenderSink::TakeSpill() {
  if (failed_ || !spill_.IsOpen() || !spill_.RewindToRead()) return platform::File();
  return std::move(spill_);
}
