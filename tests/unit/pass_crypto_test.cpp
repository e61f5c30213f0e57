// SHA-1 digests and the store's Blowfish cipher with its byte order.
#include <gtest/gtest.h>

#include <string>

#include "server/pass/blowfish_cipher.h"
#include "server/pass/crypto_hash.h"

namespace {

std::string Digest(const std::string& text, size_t piece) {
  Sha1Hash hash;
  for (size_t at = 0; at < text.size(); at += piece)
    EXPECT_TRUE(hash.Update(text.data() + at, std::min(piece, text.size() - at)));
  return std::string(hash.HexText(true));
}

TEST(Sha1Hash, GivesThePublishedDigestsInLowercase) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Digest(c.text, c.text.size() + 1), c.digest) << c.text.size();
    // Fed in pieces that do not match the hash's own blocks.
    EXPECT_EQ(Digest(c.text, 7), c.digest) << c.text.size();
  }
}

TEST(Sha1Hash, FollowsItsLifecycle) {
  Sha1Hash hash;
  // Nothing added: the digest of the empty input.
  EXPECT_TRUE(hash.Update("x", 0));
  EXPECT_EQ(hash.HexText(true), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // Once taken, the digest stays and no more data goes in.
  EXPECT_FALSE(hash.Update("abc", 3));
  EXPECT_EQ(hash.HexText(false), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  hash.Reset();
  EXPECT_FALSE(hash.Update(nullptr, 3));
  EXPECT_TRUE(hash.Update("ab", 2));
  // A clone carries on from the same point, apart from the original.
  std::unique_ptr<CryptoHash> clone = hash.Clone();
  EXPECT_TRUE(clone->Update("c", 1));
  EXPECT_EQ(clone->HexText(true), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_TRUE(hash.Update("x", 1));
  EXPECT_EQ(hash.HexText(true), Digest("abx", 3));
}

TEST(PasswordDigest, ReplacesTheKeyWithFortyLowercaseDigits) {
  std::string digest = "an older and longer key text that must not survive";
  ASSERT_TRUE(PasswordDigest("qzv", digest));
  EXPECT_EQ(digest, Digest("qzv", 3));
  EXPECT_EQ(digest.size(), 40u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_TRUE(PasswordDigest("", digest));
  EXPECT_EQ(digest, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The published vectors read each half big-endian; this cipher reads it
// little-endian, so both sides are given with every four bytes reversed.
std::string Swapped(std::string bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return bytes;
}

TEST(BlowfishCipher, MatchesThePublishedVectorsThroughTheByteOrder) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      // Keys of other lengths: one byte, and 24 bytes.
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
  };
  for (const auto& c : cases) {
    BlowfishCipher cipher;
    std::string key = FromHex(c.key);
    ASSERT_TRUE(cipher.SetKey(key.data(), key.size()));
    // Two blocks at once: every block is enciphered by itself.
    std::string data = Swapped(FromHex(c.plain)) + Swapped(FromHex(c.plain));
    EXPECT_EQ(cipher.EncryptBuffer(data), 16u);
    EXPECT_EQ(data, Swapped(FromHex(c.cipher)) + Swapped(FromHex(c.cipher))) << c.key;
    ASSERT_TRUE(cipher.DecryptBuffer(data));
    EXPECT_EQ(data, Swapped(FromHex(c.plain)) + Swapped(FromHex(c.plain))) << c.key;
  }
}

TEST(BlowfishCipher, CompletesAShortLastBlockWithZeros) {
  BlowfishCipher cipher;
  ASSERT_TRUE(cipher.SetKey("key", 3));
  std::string padded = std::string("0123456789", 10) + std::string(6, '\0');
  std::string data = "0123456789";
  EXPECT_EQ(cipher.EncryptBuffer(data), 16u);
  EXPECT_EQ(cipher.EncryptBuffer(padded), 16u);
  EXPECT_EQ(data, padded);
  ASSERT_TRUE(cipher.DecryptBuffer(data));
  EXPECT_EQ(data, std::string("0123456789", 10) + std::string(6, '\0'));
}

TEST(BlowfishCipher, RefusesToRunWithoutAKey) {
  BlowfishCipher cipher;
  std::string data = "12345678";
  EXPECT_EQ(cipher.EncryptBuffer(data), 0u);
  EXPECT_FALSE(cipher.DecryptBuffer(data));
  EXPECT_EQ(data, "12345678");
  EXPECT_FALSE(cipher.SetKey("", 0));
  EXPECT_FALSE(cipher.SetKey(std::string(57, 'k').data(), 57));
  EXPECT_FALSE(cipher.HasKey());
}

TEST(BlowfishCipher, UsesAKeyTheAlgorithmCallsWeakAsTheStandardDoes) {
  // The digest of this password is a key whose S-boxes repeat an entry;
  // the store must still open with it. The expected block came from
  // another implementation.
  std::string key;
  ASSERT_TRUE(PasswordDigest("pw48484", key));
  ASSERT_EQ(key, "9c92cb99ac475f1ecb2459ed9acc168a79a79542");
  BlowfishCipher cipher;
  ASSERT_TRUE(cipher.SetKey(key.data(), key.size()));
  std::string data = Swapped("abcdefgh");
  cipher.EncryptBuffer(data);
  EXPECT_EQ(data, Swapped(FromHex("09c8000c68127dfd")));
}

}  // namespace
