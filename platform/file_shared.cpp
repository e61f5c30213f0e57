// What File does the same way on every system, on top of its Read.
#include "platform/file.h"

namespace platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    openSize_ = other.openSize_;
    openModified_ = other.openModified_;
    identity_ = other.identity_;
    links_ = other.links_;
    fd_ = other.Release();
  }
  return *this;
}

bool File::ReadRest(std::string& out) {
  char buffer[65536];
  for (;;) {
    long n = Read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool File::ReadExact(std::string& out, size_t size) {
  size_t start = out.size();
  out.resize(start + size);
  size_t got = 0;
  while (got < size) {
    long n = Read(out.data() + start + got, size - got);
    if (n < 0) {
      out.resize(start + got);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(start + got);
  return true;
}

bool File::ReadOpened(std::string& out) {
  // Far below what one read of any system gives at most.
  constexpr int64_t kOneRead = 64 * 1024 * 1024;
  if (openSize_ < 0 || openSize_ >= kOneRead) {
    if (openSize_ > 0) out.reserve(out.size() + static_cast<size_t>(openSize_));
    return ReadRest(out);
  }
  // One byte more than the size at the open is asked for: a regular file
  // that gives fewer bytes than asked has ended, so the usual second read
  // that finds the end is not needed. One that grew meanwhile is read on.
  size_t expected = static_cast<size_t>(openSize_);
  size_t start = out.size();
  out.resize(start + expected + 1);
  long n = Read(out.data() + start, expected + 1);
  if (n < 0) {
    out.resize(start);
    return false;
  }
  out.resize(start + static_cast<size_t>(n));
  return static_cast<size_t>(n) <= expected || ReadRest(out);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  File file = File::OpenRead(path);
  if (!file.IsOpen()) return false;
  out.clear();
  return file.ReadOpened(out);
}

}  // namespace platform
