// The store file: the plain text enciphered under the key rootDigest.
#include "platform/file.h"
#include "server/core/wipe.h"
#include "server/pass/blowfish_cipher.h"
#include "server/pass/pass_system.h"

namespace {

constexpr size_t kDigestTextLength = 2 * Sha1Hash::kDigestLength;

bool SetStoreKey(BlowfishCipher& cipher, const std::string& digest) {
  return digest.size() == kDigestTextLength && cipher.SetKey(digest.data(), digest.size());
}

}  // namespace

bool PassSystem::LoadStore() {
  folders.clear();
  BlowfishCipher cipher;
  if (!SetStoreKey(cipher, rootDigest)) return false;
  if (!platform::Exists(kPassStorePath)) return OpenNewStore();
  std::string text;
  WipeOnExit wipeText(text);
  if (!platform::ReadWholeFile(kPassStorePath, text)) {
    loginFault_ = true;
    return false;
  }
  // Every file this system writes fills whole cipher blocks; any other
  // length is a damaged file.
  if (text.size() % BlowfishCipher::kBlockSize != 0) return false;
  if (!cipher.DecryptBuffer(text) || !ParseStoreText(text, folders)) {
    folders.clear();
    return false;
  }
  return true;
}

bool PassSystem::OpenNewStore() {
  std::string initialDigest;
  WipeOnExit wipeDigest(initialDigest);
  if (!makeDigest(initialRootPassword, initialDigest) || initialDigest != rootDigest) return false;
  PassFolder folder;
  folder.id = kNewStoreFolderId;
  folder.name = kNewStoreFolderName;
  folders.push_back(std::move(folder));
  return true;
}

bool PassSystem::SaveStore() {
  BlowfishCipher cipher;
  // Text the format cannot hold would not read back: nothing is written.
  if (!SetStoreKey(cipher, rootDigest) || !FitsStoreFormat(folders)) return false;
  std::string text = FormatStoreText(folders);
  WipeOnExit wipeText(text);
  // Enciphered in place, so the plain text has no other copy. The file is
  // replaced whole by a rename: a failed write leaves the old one.
  return cipher.EncryptBuffer(text) != 0 && platform::WriteFileAtomic(kPassStorePath, text);
}
