// A file's content kept from one page to the next. It is read again when
// one look at the file (platform::FactsOf) finds other facts than those it
// was read with, and whenever it was read so soon after its last change
// that its facts cannot vouch for it: every change, by the server or by
// another program, shows in the very next page, at the cost of one look
// instead of a read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

class FreshFile {
 public:
  // The content of the file at path as it is now; empty when there is none
  // or it cannot be read.
  const std::string& Content(const std::string& path);
  // What the last Content gave, without a look at the file.
  const std::string& Kept() const { return content_; }

 private:
  platform::FileFacts facts_;
  bool settled_ = false;
  std::string content_;
};
