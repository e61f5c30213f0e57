// The store cipher: Blowfish in electronic code book mode (each 8-byte
// block by itself, no chaining), with this system's byte order: each
// 4-byte half of a block is read as a little-endian number. The published
// algorithm reads them big-endian, so the library is fed with every group
// of four bytes reversed, and its output is turned back the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nettle/blowfish.h>

class BlowfishCipher {
 public:
  static constexpr size_t kBlockSize = BLOWFISH_BLOCK_SIZE;
  static constexpr size_t kMaxKeyLength = BLOWFISH_MAX_KEY_SIZE;

  BlowfishCipher() = default;
  BlowfishCipher(const BlowfishCipher&) = delete;
  BlowfishCipher& operator=(const BlowfishCipher&) = delete;
  ~BlowfishCipher();

  // Runs the key schedule. False (and no key) for an empty key or one
  // longer than the cipher takes. Keys the algorithm calls weak are used
  // all the same: the file format leaves no choice of key.
  bool SetKey(const void* key, size_t length);
  bool HasKey() const { return hasKey_; }

  // Enciphers data in place; a last block of fewer than 8 bytes is first
  // completed with zero bytes. Returns the new length, a multiple of 8;
  // 0 without a key.
  size_t EncryptBuffer(std::string& data) const;
  // Deciphers data in place, whole blocks only (a partial last block is
  // completed with zero bytes first). False without a key.
  bool DecryptBuffer(std::string& data) const;

 private:
  blowfish_ctx context_{};
  bool hasKey_ = false;
};
