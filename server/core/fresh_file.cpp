#include "server/core/fresh_file.h"

#include "platform/clock.h"

const std::string& FreshFile::Content(const std::string& path) {
  // The time is taken first: the facts are no older than it says.
  const int64_t takenNs = platform::NowNs();
  const platform::FileFacts facts = platform::FactsOf(path);
  if (settled_ && facts == facts_) return content_;
  // The facts are taken before the read: a change during it leaves other
  // facts, which the next look finds.
  facts_ = facts;
  settled_ = false;
  content_.clear();
  if (!facts.identity.known || !platform::ReadWholeFile(path, content_)) {
    content_.clear();
    return content_;
  }
  settled_ = platform::FactsSettled(facts, takenNs);
  return content_;
}
