/*
 * Wraps a nettle Blowfish context. SetKey must succeed before either buffer call does anything,
 * and the destructor wipes the key schedule. Both directions pad the buffer to whole 8-byte
 * blocks, reverse each 4-byte group, run the library in place, and then reverse the groups back.
 */
#include "server/pass/blowfish_cipher.h"

#include <algorithm>

#include "server/core/wipe.h"

namespace {

// Reverses each group of four bytes: this system's halves to the
// library's order and back.
void SwapHalves(std::string& data) {
  // After padding, the length is a multiple of 8, so every byte lies in some group of four.
  for (size_t i = 0; i + 4 <= data.size(); i += 4) {
    std::swap(data[i], data[i + 3]);
    std::swap(data[i + 1], data[i + 2]);
  }
}

void PadToBlock(std::string& data) {
  size_t rest = data.size() % BlowfishCipher::kBlockSize;
  if (rest != 0) data.append(BlowfishCipher::kBlockSize - rest, '\0');
}

uint8_t* Bytes(std::string& data) { return reinterpret_cast<uint8_t*>(data.data()); }

}  // namespace

BlowfishCipher::~BlowfishCipher() { WipeBytes(&context_, sizeof context_); }

bool BlowfishCipher::SetKey(const void* key, size_t length) {
  // The old key is dropped before the checks, so a refused key leaves no key at all.
  hasKey_ = false;
  if (key == nullptr || length == 0 || length > kMaxKeyLength) return false;
  blowfish_set_key(&context_, length, static_cast<const uint8_t*>(key));
  hasKey_ = true;
  return true;
}

size_t BlowfishCipher::EncryptBuffer(std::string& data) const {
  if (!hasKey_) return 0;
  PadToBlock(data);
  SwapHalves(data);
  blowfish_encrypt(&context_, data.size(), Bytes(data), Bytes(data));
  SwapHalves(data);
  return data.size();
}

bool BlowfishCipher::DecryptBuffer(std::string& data) const {
  if (!hasKey_) return false;
  PadToBlock(data);
  SwapHalves(data);
  blowfish_decrypt(&context_, data.size(), Bytes(data), Bytes(data));
  SwapHalves(data);
  return true;
}
