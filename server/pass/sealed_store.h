// The store file's second format: a key derived from the root password by
// Argon2id with a random salt, and the whole plain text enciphered and
// authenticated by XChaCha20-Poly1305 under a fresh nonce at every save.
// The header (magic, version, the derivation's parameters, salt, nonce)
// is bound to the cipher text, so no byte of the file can change unseen.
//
// Layout, numbers little-endian:
//   0  8 bytes  magic "QBPASS\x1a\x02"
//   8  4        format version, 2
//  12  4        derivation: 1 = Argon2id version 1.3
//  16  4        passes over the memory
//  20  4        memory in KiB
//  24 16        salt
//  40 24        nonce
//  64 ...       cipher text of the plain text, then its 16-byte tag
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct StoreKdfParams {
  uint32_t passes = 0;
  uint32_t memoryKiB = 0;
};

// What a login costs: 256 MiB and about 1 s of one core, measured on a
// 2-core machine busy with other work (bench/pass_store.sh); 2 passes
// took 0.87 s there. A later version may raise them: each file names its
// own.
inline constexpr StoreKdfParams kStoreKdf = {3, 256 * 1024};
// The most a file may ask for; more is taken for a damaged header, not
// spent on a login.
inline constexpr uint32_t kMostKdfPasses = 32;
inline constexpr uint32_t kMostKdfMemoryKiB = 2 * 1024 * 1024;

inline constexpr size_t kSealedHeaderSize = 64;
inline constexpr size_t kSealedTagSize = 16;
inline constexpr size_t kStoreSaltSize = 16;
inline constexpr size_t kStoreKeySize = 32;

// The derived key with the salt and parameters it was made with; its
// bytes are wiped when it is emptied or goes.
class StoreKey {
 public:
  StoreKey() = default;
  StoreKey(const StoreKey&) = delete;
  StoreKey& operator=(const StoreKey&) = delete;
  ~StoreKey() { Clear(); }

  bool IsSet() const { return set_; }
  void Clear();
  void Swap(StoreKey& other);
  // Constant-time comparison of two set keys.
  bool SameKey(const StoreKey& other) const;

  // Derives the key from password with this salt and these parameters;
  // false (and no key) when the derivation fails (no memory).
  bool Derive(std::string_view password, const StoreKdfParams& params, const unsigned char* salt);
  // The same with a new random salt.
  bool DeriveNew(std::string_view password, const StoreKdfParams& params);

  const StoreKdfParams& Params() const { return params_; }
  const unsigned char* Salt() const { return salt_; }
  const unsigned char* Bytes() const { return key_; }

 private:
  unsigned char key_[kStoreKeySize] = {};
  unsigned char salt_[kStoreSaltSize] = {};
  StoreKdfParams params_;
  bool set_ = false;
};

// The parameters and salt that a file's header names.
struct SealedHeader {
  StoreKdfParams params;
  unsigned char salt[kStoreSaltSize] = {};
};

// True when data begins with this format's magic: the file is format 2,
// whole or damaged.
bool IsSealedStore(std::string_view data);
// Reads the header; false when the file is too short to hold a header and
// a tag, names another version or derivation, or asks for parameters
// outside the bounds above.
bool ReadSealedHeader(std::string_view data, SealedHeader& header);
// The file's bytes for plain under key, with a fresh random nonce; empty
// when key is not set or the library cannot start.
std::string SealStore(const StoreKey& key, std::string_view plain);
// Deciphers a file into plain (its buffer wiped before it is reused);
// false when the header does not match the key or the authentication
// fails: a wrong password and a changed byte look the same.
bool OpenSealedStore(const StoreKey& key, std::string_view data, std::string& plain);
