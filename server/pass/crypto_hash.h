// Message digests: one object per computation, fed with Update and read
// with HexText. SHA-1 is the one kind; its digest of the root password,
// as lowercase hexadecimal text, is the key of the password store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nettle/sha1.h>

class CryptoHash {
 public:
  virtual ~CryptoHash() = default;

  // Adds bytes. False without effect once the digest has been taken, or
  // for a missing data pointer; a length of 0 adds nothing and succeeds.
  bool Update(const void* data, size_t length);
  // Takes the digest; nothing more can be added then. The library's SHA-1
  // cannot fail, so neither can this.
  void Final();
  // The digest as hexadecimal text (taken first when needed), held by the
  // object until it is reset or destroyed.
  std::string_view HexText(bool lowercase);
  // Back to an empty computation; the state and digest are wiped.
  void Reset();
  // A copy that carries on from the same point.
  virtual std::unique_ptr<CryptoHash> Clone() const = 0;

  virtual size_t DigestLength() const = 0;
  virtual uint8_t* DigestBytes() = 0;
  // Room for two characters per digest byte and a terminating zero.
  virtual char* HexBuffer() = 0;

 protected:
  // What the library does: start, absorb, write DigestBytes, wipe the state.
  virtual void Begin() = 0;
  virtual void Absorb(const uint8_t* data, size_t length) = 0;
  virtual void Finish() = 0;
  virtual void WipeState() = 0;

  bool started_ = false;
  bool finished_ = false;
};

class Sha1Hash final : public CryptoHash {
 public:
  static constexpr size_t kDigestLength = SHA1_DIGEST_SIZE;

  Sha1Hash() = default;
  Sha1Hash(const Sha1Hash& other);
  Sha1Hash& operator=(const Sha1Hash&) = delete;
  ~Sha1Hash() override;

  std::unique_ptr<CryptoHash> Clone() const override;
  size_t DigestLength() const override { return kDigestLength; }
  uint8_t* DigestBytes() override { return digest_; }
  char* HexBuffer() override { return hex_; }

 private:
  void Begin() override;
  void Absorb(const uint8_t* data, size_t length) override;
  void Finish() override;
  void WipeState() override;

  sha1_ctx context_{};
  uint8_t digest_[kDigestLength] = {};
  char hex_[2 * kDigestLength + 1] = {};
};

// The store key of a password: its SHA-1 digest as 40 lowercase
// hexadecimal characters, put into digest (whose old content is wiped
// first). False, with digest empty, when no digest could be made; callers
// then refuse rather than use an empty or older key.
bool PasswordDigest(std::string_view password, std::string& digest);
