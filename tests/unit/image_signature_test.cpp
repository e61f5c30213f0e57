/*
 * Tests the two image checks by tables of cases. HasImageSignature judges content alone.
 * NamedAsItsImageType also requires the file name's extension to name the format the bytes show.
 * Content is built with Bytes so that embedded zero bytes survive and padding reaches the lengths
 * the checks need.
 */
#include "server/todo/image_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes exactly size bytes, so literals holding zero bytes are not cut at the first one, then pads
// with zero bytes up to padTo. A padTo at or below size leaves the string as it is. Example:
// Bytes("BM", 2, 25) is "BM" and 23 zero bytes.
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
  // The content is streamed on failure so the failing row can be found.
  for (const auto& c : cases) EXPECT_EQ(HasImageSignature(c.content), c.image) << c.content;
}

// The name must say the image type the bytes show, in any case.
TEST(NamedAsItsImageType, ExtensionMustMatchTheBytes) {
  const std::string png = Bytes("\x89PNG\r\n\x1A\n", 8, 64);
  const std::string jpeg = Bytes("\xFF\xD8\xFF\xE0", 4, 32);
  const std::string ico = Bytes("\0\0\1\0\1\0", 6, 22);
  const struct {
    const char* name;
    const std::string& content;
    bool named;
  } cases[] = {
      {"a.png", png, true},        {"A.PNG", png, true},        {"x.html", png, false},
      {"a.png.html", png, false},  {"a.html.png", png, true},   {"png", png, false},
      {"a.gif", png, false},       {"a.jpg", jpeg, true},       {"a.JPEG", jpeg, true},
      {"a.jpe", jpeg, false},      {"a.png", jpeg, false},      {"fav.ico", ico, true},
      {"fav.svg", ico, false},     {"a.png", "<html>", false},  {"a.", png, false},
  };
  // The rows show that only the last extension counts, that letter case is ignored, and that a
  // bare extension or a trailing dot names nothing.
  for (const auto& c : cases) EXPECT_EQ(NamedAsItsImageType(c.name, c.content), c.named) << c.name;
  // GIF, BMP and WebP are checked singly, each with content that passed the signature table.
  EXPECT_TRUE(NamedAsItsImageType("a.gif", "GIF89a..."));
  EXPECT_TRUE(NamedAsItsImageType("a.bmp", Bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18, 60)));
  EXPECT_TRUE(NamedAsItsImageType("a.WebP", Bytes("RIFF\x24\0\0\0WEBPVP8 ", 16)));
}

}  // namespace
