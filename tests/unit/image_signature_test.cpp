#include "server/todo/image_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const char* text, size_t size, size_t padTo = 0) {
  std::string out(text, size);
  if (out.size() < padTo) out.resize(padTo, '\0');
  return out;
}

TEST(HasImageSignature, KnowsEachFormatByItsFirstBytes) {
  const struct {
    std::string content;
    bool image;
  } cases[] = {
      {Bytes("\x89PNG\r\n\x1A\n", 8, 64), true},
      {Bytes("\x89PNG\r\n\x1A", 7), false},  // cut short
      {"GIF87a", true},
      {"GIF89a...", true},
      {"GIF90a", false},
      {Bytes("\xFF\xD8\xFF\xE0", 4, 32), true},
      {Bytes("\xFF\xD8\x00", 3), false},
      {Bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18, 60), true},
      {"BM is just two letters of a text file", false},
      {Bytes("BM", 2, 25), false},
      {Bytes("\0\0\1\0\1\0", 6, 22), true},
      {Bytes("\0\0\1\0\1\0", 6, 21), false},  // no room for one directory entry
      {Bytes("\0\0\2\0\1\0", 6, 22), false},  // a cursor, not an icon
      {Bytes("RIFF\x24\0\0\0WEBPVP8 ", 16), true},
      {Bytes("RIFF\x24\0\0\0WAVEfmt ", 16), false},
      {"", false},
      {"<html><script>", false},
      {"#!/bin/sh\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasImageSignature(c.content), c.image) << c.content;
}

}  // namespace
