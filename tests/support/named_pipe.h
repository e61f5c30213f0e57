// A named pipe: a file that exists but reads as no regular file, which a
// plain reader would wait on for ever. Windows has no such file; the tests
// that make one are skipped there (tests/windows_skips.txt).
#pragma once

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qbtest {

inline bool MakeNamedPipe(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

}  // namespace qbtest
