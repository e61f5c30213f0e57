// The store file. Format 2 (the default) is sealed under a key derived
// from the root password (sealed_store.h); format 1, the plain text
// enciphered with Blowfish under rootDigest, is still read, and written
// only when the settings ask for it.
#include "platform/file.h"
#include "server/core/wipe.h"
#include "server/pass/blowfish_cipher.h"
#include "server/pass/pass_system.h"

namespace {

constexpr size_t kDigestTextLength = 2 * Sha1Hash::kDigestLength;

bool SetStoreKey(BlowfishCipher& cipher, const std::string& digest) {
  return digest.size() == kDigestTextLength && cipher.SetKey(digest.data(), digest.size());
}

// Format 1: the plain text in place of the file's bytes.
bool OpenBlowfishStore(const std::string& digest, std::string& text) {
  BlowfishCipher cipher;
  if (!SetStoreKey(cipher, digest)) return false;
  // Every file this system writes fills whole cipher blocks; any other
  // length is a damaged file.
  return text.size() % BlowfishCipher::kBlockSize == 0 && cipher.DecryptBuffer(text);
}

}  // namespace

bool PassSystem::LoadStore(std::string_view password) {
  folders.clear();
  storeKey.Clear();
  if (rootDigest.size() != kDigestTextLength) return false;
  if (!platform::Exists(kPassStorePath)) return OpenNewStore(password);
  std::string file, text;
  WipeOnExit wipeFile(file), wipeText(text);
  if (!platform::ReadWholeFile(kPassStorePath, file)) {
    loginFault_ = true;
    return false;
  }
  bool opened = false;
  if (IsSealedStore(file)) {
    // One derivation, with the salt and the parameters the file names.
    SealedHeader header;
    opened = ReadSealedHeader(file, header) && DeriveKey(password, &header) && OpenSealedStore(storeKey, file, text);
  } else {
    text.swap(file);
    // The first save writes format 2 under a key with a salt of its own.
    opened = OpenBlowfishStore(rootDigest, text) && (storeFormat == 1 || DeriveKey(password, nullptr));
  }
  if (!opened || !ParseStoreText(text, folders)) {
    folders.clear();
    storeKey.Clear();
    return false;
  }
  return true;
}

bool PassSystem::DeriveKey(std::string_view password, const SealedHeader* header) {
  bool derived = header != nullptr ? storeKey.Derive(password, header->params, header->salt)
                                   : storeKey.DeriveNew(password, storeKdf);
  // A derivation that fails for want of memory is no wrong password.
  if (!derived) loginFault_ = true;
  return derived;
}

bool PassSystem::OpenNewStore(std::string_view password) {
  std::string initialDigest;
  WipeOnExit wipeDigest(initialDigest);
  if (!makeDigest(initialRootPassword, initialDigest) || initialDigest != rootDigest) return false;
  if (storeFormat != 1 && !DeriveKey(password, nullptr)) return false;
  PassFolder folder;
  folder.id = kNewStoreFolderId;
  folder.name = kNewStoreFolderName;
  folders.push_back(std::move(folder));
  return true;
}

std::string PassSystem::EncipherStore(std::string& text) {
  if (storeFormat != 1) return SealStore(storeKey, text);
  BlowfishCipher cipher;
  // Enciphered in place, so the plain text has no other copy.
  if (!SetStoreKey(cipher, rootDigest) || cipher.EncryptBuffer(text) == 0) return std::string();
  std::string file;
  file.swap(text);
  return file;
}

bool PassSystem::KeepBackup() {
  if (!platform::Exists(kPassStorePath)) return true;
  std::string previous;
  WipeOnExit wipePrevious(previous);
  if (!platform::ReadWholeFile(kPassStorePath, previous)) return false;
  // Only a format 2 store is kept: a format 1 copy would be as weak as
  // the file it replaces.
  return !IsSealedStore(previous) || platform::WriteFileAtomic(kPassStoreBackupPath, previous);
}

bool PassSystem::SaveStore() {
  // Text the format cannot hold would not read back: nothing is written.
  if (!FitsStoreFormat(folders)) return false;
  std::string text = FormatStoreText(folders);
  WipeOnExit wipeText(text);
  std::string file = EncipherStore(text);
  if (file.empty()) return false;
  // The file is replaced whole by a rename: a failed or stopped save
  // leaves the old one, and the one before it stays in the backup.
  return KeepBackup() && platform::WriteFileAtomic(kPassStorePath, file);
}
