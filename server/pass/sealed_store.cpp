/*
 * Implements the format 2 store file with libsodium. StoreKey derives a 32-byte key from a
 * password, a salt and Argon2id parameters. SealStore writes the 64-byte header, then the
 * XChaCha20-Poly1305 cipher text and tag, with the whole header as associated data.
 * OpenSealedStore reads that header back, checks that it names the key's own salt and parameters,
 * and authenticates and deciphers the rest. The library is started lazily by Ready before any
 * derivation, random bytes or cipher call.
 */
#include "server/pass/sealed_store.h"

#include <sodium.h>

#include <cstring>

#include "server/core/wipe.h"

namespace {

constexpr char kMagic[8] = {'Q', 'B', 'P', 'A', 'S', 'S', '\x1a', '\x02'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kArgon2id13 = 1;
constexpr size_t kNonceOffset = 40;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static_assert(kNonceOffset + kNonceSize == kSealedHeaderSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kSealedTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kStoreKeySize);
static_assert(crypto_pwhash_argon2id_SALTBYTES == kStoreSaltSize);

// The library picks its fastest code and seeds its random source once.
bool Ready() {
  // A function-local static, so sodium_init runs on the first call only and every later call
  // returns the same result.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

void PutNumber(std::string& out, uint32_t value) {
  // Little-endian, least significant byte first: 2 is appended as the bytes 02 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint32_t GetNumber(std::string_view data, size_t at) {
  uint32_t value = 0;
  // Reads the four bytes at at in reverse, so the bytes 02 00 00 00 give back 2; the caller must
  // ensure at + 4 does not pass the end.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
  return value;
}

const unsigned char* Bytes(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }

// Rejects parameters below the library's minimum or above the module's own ceilings. A header
// asking for more passes or memory is then refused instead of being run; kStoreKdf, at 3 passes
// and 262144 KiB, lies inside.
bool InBounds(const StoreKdfParams& p) {
  return p.passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN && p.passes <= kMostKdfPasses &&
         p.memoryKiB >= crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 && p.memoryKiB <= kMostKdfMemoryKiB;
}

}  // namespace

void StoreKey::Clear() {
  WipeBytes(key_, sizeof key_);
  WipeBytes(salt_, sizeof salt_);
  params_ = {};
  set_ = false;
}

void StoreKey::Swap(StoreKey& other) {
  // The key and salt pass through locals that are wiped afterwards, so no extra copy of either
  // stays on the stack.
  unsigned char key[kStoreKeySize], salt[kStoreSaltSize];
  std::memcpy(key, key_, sizeof key);
  std::memcpy(salt, salt_, sizeof salt);
  std::memcpy(key_, other.key_, sizeof key);
  std::memcpy(salt_, other.salt_, sizeof salt);
  std::memcpy(other.key_, key, sizeof key);
  std::memcpy(other.salt_, salt, sizeof salt);
  WipeBytes(key, sizeof key);
  WipeBytes(salt, sizeof salt);
  std::swap(params_, other.params_);
  std::swap(set_, other.set_);
}

bool StoreKey::SameKey(const StoreKey& other) const {
  // Both keys must be set; sodium_memcmp takes the same time wherever the bytes differ.
  return set_ && other.set_ && sodium_memcmp(key_, other.key_, sizeof key_) == 0;
}

bool StoreKey::Derive(std::string_view password, const StoreKdfParams& params, const unsigned char* salt) {
  // Cleared first, so every false return leaves the key unset rather than holding the old one.
  Clear();
  if (!Ready() || !InBounds(params)) return false;
  std::memcpy(salt_, salt, sizeof salt_);
  // The memory is converted to bytes in size_t, as crypto_pwhash expects.
  if (crypto_pwhash(key_, sizeof key_, password.data(), password.size(), salt_, params.passes,
                    static_cast<size_t>(params.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    Clear();
    return false;
  }
  params_ = params;
  set_ = true;
  return true;
}

bool StoreKey::DeriveNew(std::string_view password, const StoreKdfParams& params) {
  if (!Ready()) return false;
  unsigned char salt[kStoreSaltSize];
  randombytes_buf(salt, sizeof salt);
  return Derive(password, params, salt);
}

bool IsSealedStore(std::string_view data) {
  return data.size() >= sizeof kMagic && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0;
}

bool ReadSealedHeader(std::string_view data, SealedHeader& header) {
  // At least 80 bytes are needed, header plus tag, so a reader can always subtract the tag from
  // what follows the header.
  if (!IsSealedStore(data) || data.size() < kSealedHeaderSize + kSealedTagSize) return false;
  // Version at offset 8, derivation at 12, passes at 16, memory at 20, then the salt at 24 to 39.
  if (GetNumber(data, 8) != kVersion || GetNumber(data, 12) != kArgon2id13) return false;
  header.params = {GetNumber(data, 16), GetNumber(data, 20)};
  std::memcpy(header.salt, data.data() + 24, sizeof header.salt);
  return InBounds(header.params);
}

std::string SealStore(const StoreKey& key, std::string_view plain) {
  if (!key.IsSet() || !Ready()) return std::string();
  std::string out;
  // The final size is header plus plain plus tag: a 100-byte plain text gives a 180-byte file.
  out.reserve(kSealedHeaderSize + plain.size() + kSealedTagSize);
  out.append(kMagic, sizeof kMagic);
  PutNumber(out, kVersion);
  PutNumber(out, kArgon2id13);
  PutNumber(out, key.Params().passes);
  PutNumber(out, key.Params().memoryKiB);
  out.append(reinterpret_cast<const char*>(key.Salt()), kStoreSaltSize);
  unsigned char nonce[kNonceSize];
  randombytes_buf(nonce, sizeof nonce);
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
  // Enciphered straight into the file's buffer: the plain text has no
  // other copy.
  out.resize(kSealedHeaderSize + plain.size() + kSealedTagSize);
  unsigned char* cipher = reinterpret_cast<unsigned char*>(out.data()) + kSealedHeaderSize;
  unsigned long long written = 0;
  // The associated data is all 64 header bytes, the nonce included, so changing any of them makes
  // opening fail.
  crypto_aead_xchacha20poly1305_ietf_encrypt(cipher, &written, Bytes(plain), plain.size(), Bytes(out),
                                             kSealedHeaderSize, nullptr, nonce, key.Bytes());
  return out;
}

bool OpenSealedStore(const StoreKey& key, std::string_view data, std::string& plain) {
  // Wiped before anything can fail, so a false return never leaves an earlier plain text in the
  // buffer.
  WipeString(plain);
  SealedHeader header;
  if (!key.IsSet() || !Ready() || !ReadSealedHeader(data, header)) return false;
  // A key made with another salt or other parameters cannot open it.
  if (std::memcmp(header.salt, key.Salt(), kStoreSaltSize) != 0 || header.params.passes != key.Params().passes ||
      header.params.memoryKiB != key.Params().memoryKiB)
    return false;
  // ReadSealedHeader guaranteed at least 80 bytes, so cipherSize is at least 16 and the plain size
  // cannot wrap. A 180-byte file gives 116 and 100.
  size_t cipherSize = data.size() - kSealedHeaderSize;
  plain.resize(cipherSize - kSealedTagSize);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &written, nullptr,
                                                 Bytes(data) + kSealedHeaderSize, cipherSize, Bytes(data),
                                                 kSealedHeaderSize, Bytes(data) + kNonceOffset, key.Bytes()) != 0) {
    WipeString(plain);
    return false;
  }
  return true;
}
