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

bool File::ReadOpened(std::string& out) {
  // One byte more than the size: a read that fills it all says the file
  // grew, and the rest is read on.
  size_t expected = openSize_ > 0 ? static_cast<size_t>(openSize_) : 0;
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

bool ReadWholeFile(const std::string& path, std::string& out) {
  File file = File::OpenRead(path);
  if (!file.IsOpen()) return false;
  out.clear();
  int64_t size = file.OpenSize();
  if (size > 0) out.reserve(static_cast<size_t>(size));
  return file.ReadRest(out);
}

}  // namespace platform
