// The store's second format: a format 1 store converted at its first
// save, a sealed file that refuses every changed byte and is never
// overwritten by a failed login, the backup, the format setting, the keys
// forgotten with the session; and the CSV export read back by the import.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/file.h"
#include "server/pass/pass_csv.h"
#include "server/pass/pass_system.h"
#include "server/pass/sealed_store.h"
#include "support/generated_page.h"
#include "support/portal_folder.h"

namespace {

const std::string kPage = "<!--qb-->\n<html><head><title>P</title></head>\n<body>\n<pass_show>\n</body></html>\n";
const std::string kStore = kPassStorePath;
const std::string kBackup = kPassStoreBackupPath;
constexpr StoreKdfParams kCheapKdf = {1, 8};

std::time_t fakeNow = 1700000000;
std::time_t FakeClock() { return fakeNow; }

// Every field of every item, with the folder's name: what a store holds
// apart from the identifiers.
std::string Items(const std::vector<PassFolder>& folders) {
  std::string text;
  for (const PassFolder& f : folders)
    for (const PassItem& i : f.items)
      text += f.name + "|" + i.ItemName + "|" + i.ID + "|" + i.Password + "|" + i.URL + "|" + i.Memo + "\n";
  return text;
}

class PassStoreFormatTest : public qbtest::PortalFolderTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", kPage);
    Restart("");
  }
  void Restart(const std::string& settings) {
    pass.folders.clear();
    pass.Start(settings);
    pass.storeKdf = kCheapKdf;
    pass.clock = FakeClock;
  }
  int Run(const std::string& params, const std::string& method = "POST") {
    RequestInfo request;
    request.method = method;
    request.filePath = "index.html";
    request.cookie = cookie;
    request.uploads = std::move(uploads);
    uploads.clear();
    int result = pass.HandleRequest(params, request);
    page = qbtest::GeneratedPage(request);
    if (request.error.status != 0) page = request.error.message;
    download = request.downloadContent;
    downloadName = request.downloadName;
    return result;
  }
  // Logs in; true when the store opened. A refused login leaves its page
  // in page.
  bool Login(const std::string& password) {
    cookie.clear();
    Run("system=Pass&mode=login&rootpass=" + password);
    if (pass.cookiePending != 1) {
      Run("/index.html?system=Pass&mode=LoginFailed", "GET");
      return false;
    }
    cookie = "acc=" + pass.TakeSessionCookie();
    return true;
  }
  void UseFixture() {
    std::string fixture;
    ASSERT_TRUE(platform::ReadWholeFile(QB_SOURCE_DIR "/tests/fixtures/pass_store.log", fixture));
    portal.Write(kStore, fixture);
  }

  PassSystem pass;
  std::string cookie, page, download, downloadName;
  std::vector<UploadedFile> uploads;
};

TEST_F(PassStoreFormatTest, AFormatOneStoreIsWrittenAsFormatTwoAtItsFirstSave) {
  UseFixture();
  ASSERT_TRUE(Login("fixture-pass"));
  const std::string items = Items(pass.folders);
  ASSERT_EQ(items,
            "一般|Mail|me@example.com|s3cr3t!|http://mail.example.com/|first line\r\nsecond line\n"
            "一般|blank||||\nWork|銀行|acct-42|pin 0042||branch 7\n");
  // The unsalted digest, a quick test of guesses, is not kept.
  EXPECT_TRUE(pass.rootDigest.empty());
  ASSERT_TRUE(pass.SaveStore());
  std::string file = portal.Read(kStore);
  EXPECT_TRUE(IsSealedStore(file));
  EXPECT_EQ(file.find("s3cr3t!"), std::string::npos);
  // No format 1 copy is left: no backup of it, no temporary.
  EXPECT_FALSE(portal.Has(kBackup));
  EXPECT_EQ(platform::ListDirectory("QuintabelleData").size(), 2u);  // Icon and the store

  Restart("");
  EXPECT_FALSE(Login("wrong"));
  ASSERT_TRUE(Login("fixture-pass"));
  EXPECT_EQ(Items(pass.folders), items);
  EXPECT_EQ(pass.folders[0].items[0].Icon, "mail.gif");
  EXPECT_EQ(pass.folders[0].items[0].Hash, "11111111");
}

TEST_F(PassStoreFormatTest, EachSaveHasItsOwnNonceAndANewPasswordItsOwnSalt) {
  ASSERT_TRUE(Login(""));
  ASSERT_TRUE(pass.SaveStore());
  std::string first = portal.Read(kStore);
  ASSERT_TRUE(pass.SaveStore());
  std::string second = portal.Read(kStore);
  SealedHeader a, b;
  ASSERT_TRUE(ReadSealedHeader(first, a));
  ASSERT_TRUE(ReadSealedHeader(second, b));
  EXPECT_EQ(first.substr(0, 40), second.substr(0, 40));  // same salt and parameters
  EXPECT_NE(first.substr(40, 24), second.substr(40, 24));  // another nonce
  EXPECT_EQ(a.params.passes, 1u);
  EXPECT_EQ(a.params.memoryKiB, 8u);

  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=n3w"), 1);
  std::string changed = portal.Read(kStore);
  EXPECT_NE(changed.substr(24, 16), first.substr(24, 16));
  EXPECT_FALSE(Login(""));
  EXPECT_TRUE(Login("n3w"));
}

// A changed byte anywhere (header, cipher text, tag) or a file cut short
// is refused with the page that says the file is damaged or the password
// wrong and where the backup is; the files stay as they were, and the
// session that is open keeps its folders.
TEST_F(PassStoreFormatTest, EveryDamagedByteIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(Login(""));
  pass.folders[0].name = "私の";
  ASSERT_TRUE(pass.SaveStore());
  pass.folders[0].name = "私のフォルダ";
  ASSERT_TRUE(pass.SaveStore());
  const std::string good = portal.Read(kStore);
  const std::string backup = portal.Read(kBackup);
  std::vector<std::pair<std::string, std::string>> damaged;
  for (size_t i = 0; i < good.size(); ++i) {
    std::string file = good;
    file[i] = static_cast<char>(file[i] ^ (i % 2 == 0 ? 0x01 : 0x80));
    damaged.push_back({"byte " + std::to_string(i), file});
  }
  damaged.push_back({"cut by one", good.substr(0, good.size() - 1)});
  damaged.push_back({"header only", good.substr(0, kSealedHeaderSize)});
  damaged.push_back({"a byte added", good + "x"});
  for (const auto& [why, file] : damaged) {
    portal.Write(kStore, file);
    pass.wrongLogins = 0;
    EXPECT_FALSE(Login("")) << why;
    // A changed magic makes it no format 2 file: a wrong password for
    // format 1, with the page that says so.
    if (why.rfind("byte ", 0) == 0 && std::stoul(why.substr(5)) < 8) continue;
    EXPECT_NE(page.find("パスワードが違うか、パスワードのファイル（QuintabelleData/PasswordMgr.log）が壊れています。"),
              std::string::npos)
        << why << page;
  }
  // Nothing was written by any of them.
  for (const auto& [why, file] : damaged) {
    portal.Write(kStore, file);
    pass.wrongLogins = 0;
    EXPECT_FALSE(Login("")) << why;
    EXPECT_EQ(portal.Read(kStore), file) << why;
    EXPECT_EQ(portal.Read(kBackup), backup) << why;
  }
  EXPECT_NE(page.find("QuintabelleData/PasswordMgr.log.bak にあります"), std::string::npos) << page;
  // The good file still opens, and the backup holds the save before it.
  portal.Write(kStore, good);
  ASSERT_TRUE(Login(""));
  EXPECT_EQ(pass.folders[0].name, "私のフォルダ");
  portal.Write(kStore, backup);
  ASSERT_TRUE(Login(""));
  EXPECT_EQ(pass.folders[0].name, "私の");
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(stat(kBackup.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

TEST_F(PassStoreFormatTest, WithoutABackupThePageSaysSo) {
  ASSERT_TRUE(Login(""));
  ASSERT_TRUE(pass.SaveStore());
  EXPECT_FALSE(portal.Has(kBackup));  // a new store has nothing before it
  EXPECT_FALSE(Login("wrong"));
  EXPECT_NE(page.find("バックアップ （QuintabelleData/PasswordMgr.log.bak）はまだありません。"), std::string::npos)
      << page;
}

TEST_F(PassStoreFormatTest, StoreFormatOneKeepsWritingFormatOne) {
  Restart("[PASS]\r\nStoreFormat=1\r\n");
  UseFixture();
  const std::string fixture = portal.Read(kStore);
  ASSERT_TRUE(Login("fixture-pass"));
  ASSERT_TRUE(pass.SaveStore());
  EXPECT_EQ(portal.Read(kStore), fixture);
  // A format 2 store is written back as format 1, its last format 2 file
  // kept as the backup.
  Restart("");
  ASSERT_TRUE(Login("fixture-pass"));
  ASSERT_TRUE(pass.SaveStore());
  ASSERT_TRUE(IsSealedStore(portal.Read(kStore)));
  Restart("[PASS]\r\nStoreFormat=1\r\n");
  ASSERT_TRUE(Login("fixture-pass"));
  ASSERT_TRUE(pass.SaveStore());
  EXPECT_EQ(portal.Read(kStore), fixture);
  EXPECT_TRUE(IsSealedStore(portal.Read(kBackup)));
  for (const char* setting : {"2", "", "3", "01"}) {
    Restart(std::string("[PASS]\r\nStoreFormat=") + setting + "\r\n");
    EXPECT_EQ(pass.storeFormat, 2) << setting;
  }
}

TEST_F(PassStoreFormatTest, TheKeysGoWithTheSession) {
  ASSERT_TRUE(Login(""));
  EXPECT_TRUE(pass.storeKey.IsSet());
  // A wrong password leaves the open session its key.
  std::string open = cookie;
  EXPECT_FALSE(Login("wrong"));
  EXPECT_TRUE(pass.storeKey.IsSet());
  cookie = open;
  EXPECT_EQ(Run("system=Pass&mode=logoff"), 1);
  EXPECT_FALSE(pass.storeKey.IsSet());
  EXPECT_FALSE(pass.SaveStore());
  ASSERT_TRUE(Login(""));
  fakeNow += PassSystem::kSessionSeconds;
  EXPECT_EQ(Run("system=Pass&mode=ShowMain", "GET"), 1);  // the page that says the login ended
  EXPECT_FALSE(pass.storeKey.IsSet());
}

// The key derivation this program ships with, once: a new store, saved,
// opens again with its password only.
TEST_F(PassStoreFormatTest, TheRealParametersOpenTheStore) {
  pass.storeKdf = kStoreKdf;
  ASSERT_TRUE(Login(""));
  ASSERT_TRUE(pass.SaveStore());
  SealedHeader header;
  ASSERT_TRUE(ReadSealedHeader(portal.Read(kStore), header));
  EXPECT_EQ(header.params.passes, kStoreKdf.passes);
  EXPECT_EQ(header.params.memoryKiB, kStoreKdf.memoryKiB);
  EXPECT_GE(header.params.memoryKiB, 64u * 1024);
  EXPECT_FALSE(Login("wrong"));
  EXPECT_TRUE(Login(""));
}

// ---- CSV ---------------------------------------------------------------

// Folders and items with Japanese, an emoji (kept as its reference),
// quotes, commas, every field and a memo of several lines.
void FillStore(PassSystem& pass) {
  PassFolder work;
  work.id = "12345678";
  work.name = "仕事, \"大事\"";
  pass.folders.push_back(work);
  const char* fields[][6] = {
      {"00000000", "銀行&#128512;", "山田", "p\"a,s&#x1F511;s", "https://bank.example.jp/", "一行目\r\n二行目, \"引用\""},
      {"00000000", "blank", "", "", "", ""},
      {"12345678", "Mail", "me@example.com", "=1+2", "http://mail.example.com/?a=1&b=2", "line\r\n\r\nafter"},
  };
  int hash = 11111111;
  for (const auto& f : fields) {
    PassItem item;
    item.Hash = std::to_string(hash++);
    item.ItemName = f[1];
    item.ID = f[2];
    item.Password = f[3];
    item.URL = f[4];
    item.Memo = f[5];
    InsertItemByName(*FindFolder(pass.folders, f[0]), item);
  }
}

TEST_F(PassStoreFormatTest, AnExportReadBackByTheImportGivesTheSameItems) {
  ASSERT_TRUE(Login(""));
  FillStore(pass);
  ASSERT_TRUE(pass.SaveStore());
  const std::string items = Items(pass.folders);

  // The export asks for the root password again.
  EXPECT_EQ(Run("system=Pass&mode=ExportCsv&rootpass=wrong"), 1);
  EXPECT_EQ(download, "");
  EXPECT_NE(page.find("パスワードが違います。書き出しませんでした。"), std::string::npos) << page;
  ASSERT_EQ(Run("/index.html?system=Pass&mode=ShowCsv", "GET"), 1);
  EXPECT_NE(page.find("書き出したファイルは暗号化されていません。"), std::string::npos) << page;
  EXPECT_EQ(Run("system=Pass&mode=ExportCsv&rootpass=qzv"), 1);
  EXPECT_EQ(downloadName, "quintabelle-passwords.csv");
  // UTF-8, the references turned into their characters, every field quoted.
  EXPECT_EQ(download.substr(0, download.find("\r\n") + 2),
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n");
  EXPECT_NE(download.find("\"\xE4\xB8\x80\xE8\x88\xAC\",\"\xE9\x8A\x80\xE8\xA1\x8C\xF0\x9F\x98\x80\",\"\xE5\xB1\xB1\xE7\x94\xB0\","
                          "\"p\"\"a,s\xF0\x9F\x94\x91s\""),
            std::string::npos)
      << download;

  // Into a new store in another portal folder.
  std::string csv = download;
  {
    qbtest::PortalFolder other;
    other.Write("index.html", kPage);
    Restart("");
    ASSERT_TRUE(Login(""));
    uploads.push_back({"csvfile", "export.csv", csv});
    ASSERT_EQ(Run("system=Pass&mode=ImportCsv"), 1);
    EXPECT_NE(page.find("読み込めるアイテム: 3 件（フォルダ 2 個、うち新しく作るフォルダ 1 個）"), std::string::npos) << page;
    EXPECT_EQ(page.find("読めない行"), std::string::npos) << page;
    EXPECT_EQ(Items(pass.folders), "");  // nothing yet
    ASSERT_EQ(Run("system=Pass&mode=ImportAdd"), 1);
    // The folder &#x1F511; came back as &#128273;: the same character.
    std::string expected = items;
    expected.replace(expected.find("&#x1F511;"), 9, "&#128273;");
    EXPECT_EQ(Items(pass.folders), expected);
    // Added again, nothing is replaced: each item is there twice.
    uploads.push_back({"csvfile", "export.csv", csv});
    ASSERT_EQ(Run("system=Pass&mode=ImportCsv"), 1);
    EXPECT_NE(page.find("新しく作るフォルダ 0 個"), std::string::npos) << page;
    ASSERT_EQ(Run("system=Pass&mode=ImportAdd"), 1);
    EXPECT_EQ(pass.folders.size(), 2u);
    EXPECT_EQ(pass.folders[0].items.size() + pass.folders[1].items.size(), 6u);
    // The store holds it: it opens with them.
    ASSERT_TRUE(Login(""));
    EXPECT_EQ(pass.folders[0].items.size() + pass.folders[1].items.size(), 6u);
  }
}

TEST_F(PassStoreFormatTest, ACancelledImportAddsNothing) {
  ASSERT_TRUE(Login(""));
  ASSERT_TRUE(pass.SaveStore());
  const std::string file = portal.Read(kStore);
  uploads.push_back({"csvfile", "x.csv", "Group,Title,Username,Password,URL,Notes\nA,B,c,d,e,f\n"});
  ASSERT_EQ(Run("system=Pass&mode=ImportCsv"), 1);
  ASSERT_EQ(Run("system=Pass&mode=ImportCancel"), 1);
  EXPECT_EQ(Run("system=Pass&mode=ImportAdd"), 0);
  EXPECT_NE(page.find("追加するアイテムがありません"), std::string::npos) << page;
  EXPECT_EQ(Items(pass.folders), "");
  EXPECT_EQ(portal.Read(kStore), file);
  // No file, or one without a known header, is refused with what to do.
  EXPECT_EQ(Run("system=Pass&mode=ImportCsv"), 0);
  EXPECT_EQ(page, "読み込む CSV ファイルを選んでください。");
  uploads.push_back({"csvfile", "x.csv", "name,password\nA,b\n"});
  EXPECT_EQ(Run("system=Pass&mode=ImportCsv"), 0);
  EXPECT_NE(page.find("最初の行が見出しとして読めません。"), std::string::npos);
}

// Rows that cannot be read are listed with the line they start on; the
// rest is read.
TEST(PassCsvTest, UnreadableRowsAreListedWithTheirLines) {
  const std::string longName(256, 'n');
  const std::string csv =
      "\xEF\xBB\xBF" "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
      ",,login,Plain,,,0,https://a.example/,al,pw,\n"                          // 2
      "Shop,1,login,\"Two\nlines\",\"note\r\nmore\",\"pin: 1\",0,,bo,\"x\"\"y\",\n"  // 3-5
      "Cards,,card,Visa,,,0,,,,\n"                                              // 6
      "," + longName + ",\n"                                                    // 7
      ",,login," + longName + ",,,0,,,,\n"                                      // 8
      ",,note,\xFF\xFE,,,0,,,,\n"                                               // 9
      "\n"                                                                      // 10
      ",,note,Memo only,\"a\nb\nc\",,0,,,,\n"                                   // 11-13
      ",,login,\"bad\"x,,,0,,,,\n"                                              // 14
      ",,login,\"open,,,0,,,,\n";                                               // 15
  CsvImport read = ReadItemsCsv(csv);
  ASSERT_EQ(read.refusal, "");
  std::string items;
  for (const CsvItem& row : read.items)
    items += row.folder + "|" + row.item.ItemName + "|" + row.item.ID + "|" + row.item.Password + "|" + row.item.URL +
             "|" + row.item.Memo + "\n";
  EXPECT_EQ(items,
            "一般|Plain|al|pw|https://a.example/|\n"
            "一般|Memo only||||a\r\nb\r\nc\n");
  std::string problems;
  for (const CsvProblem& p : read.problems) problems += std::to_string(p.line) + ": " + p.reason + "\n";
  EXPECT_EQ(problems,
            "3: アイテム名には改行を入れられません。\n"
            "6: 種類「card」は読み込めません（login と note だけです）。\n"
            "7: 欄の数が見出しと違います（3 個）。\n"
            "8: アイテム名が長すぎます（256 バイト）。アイテム名は 255 バイトまで、半角の英数字なら 255 文字、"
            "全角文字なら 127 文字までです。\n"
            "9: UTF-8 の文字として読めないバイトがあります。\n"
            "14: 引用符（\"）で囲んだ欄の後に文字があります。\n"
            "15: 引用符（\"）が閉じられていません（ファイルの終わりまで読めませんでした）。\n");
}

TEST(PassCsvTest, KeePassColumnsAreFoundByNameAndTheRootGroupIsLeftOut) {
  CsvImport read = ReadItemsCsv(
      "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\",\"Created\"\r\n"
      "\"Root/Mail\",\"Web\",\"u\",\"p\",\"\",\"n\",\"\",\"0\",\"2024\",\"2024\"\r\n"
      "\"[itm]\",\"x\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\"\r\n");
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].folder, "Mail");
  EXPECT_EQ(read.items[0].item.Memo, "n");
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems[0].line, 3u);
}

}  // namespace
