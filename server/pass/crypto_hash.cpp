/*
 * Drives a digest through the steps start, absorb and finish. started_ delays Begin until the
 * first data or Final, and finished_ shuts out Update once the digest is taken. Sha1Hash plugs the
 * nettle SHA-1 calls into those steps, and Reset and its destructor wipe the context, the digest
 * and the hex text.
 */
#include "server/pass/crypto_hash.h"

#include <algorithm>
#include <iterator>

#include "server/core/wipe.h"

bool CryptoHash::Update(const void* data, size_t length) {
  if (finished_ || data == nullptr) return false;
  if (length == 0) return true;
  if (!started_) {
    Begin();
    started_ = true;
  }
  Absorb(static_cast<const uint8_t*>(data), length);
  return true;
}

void CryptoHash::Final() {
  if (finished_) return;
  // No data at all is the digest of the empty input.
  if (!started_) {
    Begin();
    started_ = true;
  }
  Finish();
  finished_ = true;
}

std::string_view CryptoHash::HexText(bool lowercase) {
  // Final does nothing once the digest exists. The text is rewritten on each call, so a call with
  // the other letter case changes what a view returned earlier shows.
  Final();
  const char* digits = lowercase ? "0123456789abcdef" : "0123456789ABCDEF";
  const uint8_t* bytes = DigestBytes();
  char* hex = HexBuffer();
  size_t n = DigestLength();
  for (size_t i = 0; i < n; ++i) {
    // The high nibble comes first: byte 0xA7 gives "a7".
    hex[2 * i] = digits[bytes[i] >> 4];
    hex[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  hex[2 * n] = '\0';
  return std::string_view(hex, 2 * n);
}

void CryptoHash::Reset() {
  WipeState();
  WipeBytes(DigestBytes(), DigestLength());
  WipeBytes(HexBuffer(), 2 * DigestLength() + 1);
  started_ = false;
  finished_ = false;
}

Sha1Hash::Sha1Hash(const Sha1Hash& other) : CryptoHash(other) {
  context_ = other.context_;
  std::copy(std::begin(other.digest_), std::end(other.digest_), digest_);
  std::copy(std::begin(other.hex_), std::end(other.hex_), hex_);
}

Sha1Hash::~Sha1Hash() { Reset(); }

std::unique_ptr<CryptoHash> Sha1Hash::Clone() const { return std::make_unique<Sha1Hash>(*this); }

void Sha1Hash::Begin() { sha1_init(&context_); }

void Sha1Hash::Absorb(const uint8_t* data, size_t length) { sha1_update(&context_, length, data); }

void Sha1Hash::Finish() { sha1_digest(&context_, kDigestLength, digest_); }

void Sha1Hash::WipeState() { WipeBytes(&context_, sizeof context_); }

bool PasswordDigest(std::string_view password, std::string& digest) {
  // Wiped first, so that a failed update returns with digest empty.
  WipeString(digest);
  Sha1Hash hash;
  // An empty text may come without any bytes at all: nothing to add.
  if (!password.empty() && !hash.Update(password.data(), password.size())) return false;
  digest.assign(hash.HexText(true));
  return true;
}
