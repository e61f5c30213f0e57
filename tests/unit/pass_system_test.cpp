// The password manager's store file, login, session and root password,
// on a temporary portal folder with a clock the tests move.
#include "server/pass/pass_system.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/generated_page.h"
#include "support/portal_folder.h"

namespace {

const std::string kPage = "<!--qb-->\n<html><head><title>P</title></head>\n<body>\n<pass_show>\n</body></html>\n";
const std::string kHead = "<html><head><title>P</title></head>\r\n<body>\r\n";
const std::string kPortalLink =
    "\r\n<p><a href=\"./index.html\" target=\"_top\">元のページに戻る（パスワード管理のログインはこちら）</a></p>";
const std::string kWrongPasswordPage = kHead + "\r\n<p>パスワードが違います。</p>" + kPortalLink + "</body></html>";
// A format 2 store that does not open: the password, or the file.
const std::string kDamagedOrWrong = "パスワードが違うか、パスワードのファイル（QuintabelleData/PasswordMgr.log）が壊れています。";
const std::string kWrongPasswordPath = "index.html?system=Pass&mode=LoginFailed";
const std::string kPausedPath = "index.html?system=Pass&mode=LoginPaused";
const std::string kErrorPage = kHead + "\r\n<p>エラーが発生しました。</p></body></html>";
const std::string kStore = "QuintabelleData/PasswordMgr.log";

// The least the key derivation takes: the tests log in often.
constexpr StoreKdfParams kCheapKdf = {1, 8};

std::time_t fakeNow = 0;
std::time_t FakeClock() { return fakeNow; }
int64_t fakeMonotonic = 0;
int64_t FakeMonotonic() { return fakeMonotonic; }
bool NoDigest(std::string_view, std::string& digest) {
  digest.clear();
  return false;
}

class PassSystemTest : public qbtest::PortalFolderTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", kPage);
    fakeNow = 1700000000;
    Restart("");
  }
  void Restart(const std::string& settings) {
    pass.folders.clear();
    pass.Start(settings);
    pass.storeKdf = kCheapKdf;
    pass.clock = FakeClock;
    pass.monotonicMs = FakeMonotonic;
  }
  RequestInfo Request(const std::string& cookie = "") {
    RequestInfo request;
    request.method = method;
    request.filePath = "index.html";
    request.cookie = cookie;
    return request;
  }
  // Runs a command as the dispatcher would; the generated page, if any,
  // is left in page.
  int Run(const std::string& params, const std::string& cookie = "") {
    RequestInfo request = Request(cookie);
    int result = pass.HandleRequest(params, request);
    page = qbtest::GeneratedPage(request);
    filePath = request.filePath;
    refusal = request.error.message;
    return result;
  }
  // Logs in and gives the cookie the browser would send back. A wrong
  // password leads to the page that says so: page holds it then.
  std::string Login(const std::string& password) {
    if (Run("system=Pass&mode=login&rootpass=" + password) != 1) return "";
    if (pass.cookiePending != 1) {
      if (filePath == kWrongPasswordPath) FollowRedirect();
      return "";
    }
    return "acc=" + pass.TakeSessionCookie();
  }
  // The GET the browser makes of the page a login post leads to; page
  // holds its answer, filePath stays the address.
  void FollowRedirect() {
    std::string saved = method, target = filePath;
    method = "GET";
    Run("/" + target);
    method = saved;
    filePath = target;
  }
  // A request that needs a session: 1 when it was let in (to the error
  // page of a mode that no table entry names).
  int WithSession(const std::string& cookie) { return Run("system=Pass&mode=NoSuchMode", cookie); }
  std::string FolderNames() {
    std::string names;
    for (const PassFolder& f : pass.folders) names += f.id + ":" + f.name + "|";
    return names;
  }

  PassSystem pass;
  std::string method = "POST";
  std::string page;
  std::string filePath;
  std::string refusal;  // the reason of a refused command
};

TEST_F(PassSystemTest, ANewStoreOpensWithTheInitialPasswordOnly) {
  for (const std::string password : {"", "qzv"}) {
    std::string cookie = Login(password);
    ASSERT_FALSE(cookie.empty()) << password;
    EXPECT_EQ(filePath, "index.html?system=Pass&mode=ShowMgr");
    EXPECT_EQ(FolderNames(), "00000000:一般|");
    EXPECT_FALSE(portal.Has(kStore));  // nothing is written until a change
  }
  // A wrong password leads to a page of its own address, which a reload
  // shows again, with the way back to the login.
  EXPECT_EQ(Run("system=Pass&mode=login&rootpass=qzvv"), 1);
  EXPECT_EQ(filePath, kWrongPasswordPath);
  EXPECT_EQ(page, "");
  EXPECT_EQ(pass.cookiePending, 0);
  for (int reload = 0; reload < 2; ++reload) {
    FollowRedirect();
    EXPECT_EQ(page, kWrongPasswordPage);
  }
  // A login by a link is not taken: its answer could not carry the cookie.
  method = "GET";
  EXPECT_EQ(Run("/index.html?system=Pass&mode=login&rootpass=qzv"), 0);
  EXPECT_EQ(filePath, "index.html");
  EXPECT_EQ(pass.cookiePending, 0);
}

TEST_F(PassSystemTest, TheInitialPasswordComesFromTheSettings) {
  Restart("[SYSTEM]\r\nHTTP_PORT=80\r\n[pass]\r\ninitialrootpassword = open sesame \r\n");
  EXPECT_EQ(pass.initialRootPassword, "open sesame");
  EXPECT_FALSE(Login("").empty());
  EXPECT_TRUE(Login("qzv").empty());
  EXPECT_EQ(page, kWrongPasswordPage);
  // The field's value is taken as the form sent it.
  EXPECT_TRUE(Login("open+sesame").empty());
  Restart("[PASS]\r\nInitialRootPassword=open+sesame\r\n");
  EXPECT_FALSE(Login("open+sesame").empty());
}

TEST_F(PassSystemTest, TheStoreIsSavedWholeAndOpensOnlyWithItsKey) {
  ASSERT_FALSE(Login("").empty());
  PassItem item;
  item.Hash = "12345678";
  item.ItemName = "Mail";
  item.Password = "secret";
  InsertItemByName(pass.folders[0], item);
  ASSERT_TRUE(pass.SaveStore());
  std::string file = portal.Read(kStore);
  EXPECT_EQ(file.size() % 8, 0u);
  EXPECT_EQ(file.find("secret"), std::string::npos);

  ASSERT_FALSE(Login("qzv").empty());
  ASSERT_EQ(FolderNames(), "00000000:一般|");
  EXPECT_EQ(pass.folders[0].items.at(0).Password, "secret");
  EXPECT_EQ(pass.folders[0].items[0].Dir, "00000000");

  // Damaged files fail like a wrong password and leave no folders.
  const struct {
    const char* why;
    std::string content;
  } damaged[] = {
      {"a byte added", file + "x"},
      {"a byte cut", file.substr(0, file.size() - 1)},
      {"the last blocks cut", file.substr(0, file.size() - 16)},
      {"the first block changed", std::string(8, '\0') + file.substr(8)},
  };
  for (const auto& d : damaged) {
    portal.Write(kStore, d.content);
    EXPECT_TRUE(Login("qzv").empty()) << d.why;
    // Without its magic the file reads as format 1: a wrong password.
    EXPECT_TRUE(page.find(kDamagedOrWrong) != std::string::npos || page == kWrongPasswordPage) << d.why;
    // The session that is open keeps its folders.
    EXPECT_EQ(FolderNames(), "00000000:一般|") << d.why;
  }
}

TEST_F(PassSystemTest, AStoreThatCannotBeReadGivesTheErrorPage) {
  platform::MakeDirectory(kStore);
  EXPECT_TRUE(Login("").empty());
  EXPECT_EQ(page, kErrorPage);
}

TEST_F(PassSystemTest, AStoreWrittenByAnotherBlowfishOpens) {
  Restart("[PASS]\r\nStoreFormat=1\r\n");
  std::string fixture;
  ASSERT_TRUE(platform::ReadWholeFile(QB_SOURCE_DIR "/tests/fixtures/pass_store.log", fixture));
  portal.Write(kStore, fixture);
  EXPECT_TRUE(Login("").empty());
  ASSERT_FALSE(Login("fixture-pass").empty());
  ASSERT_EQ(FolderNames(), "00000000:一般|12345678:Work|87654321:Empty|");
  ASSERT_EQ(pass.folders[0].items.size(), 2u);
  const PassItem& mail = pass.folders[0].items[0];
  EXPECT_EQ(mail.Hash + "|" + mail.Dir + "|" + mail.ItemName + "|" + mail.ID + "|" + mail.Password + "|" +
                mail.Icon + "|" + mail.URL + "|" + mail.Memo,
            "11111111|00000000|Mail|me@example.com|s3cr3t!|mail.gif|http://mail.example.com/|"
            "first line\r\nsecond line");
  EXPECT_EQ(pass.folders[0].items[1].ItemName, "blank");
  EXPECT_EQ(pass.folders[0].items[1].Memo, "");
  ASSERT_EQ(pass.folders[1].items.size(), 1u);
  EXPECT_EQ(pass.folders[1].items[0].ItemName, "銀行");
  EXPECT_EQ(pass.folders[1].items[0].Password, "pin 0042");
  EXPECT_TRUE(pass.folders[2].items.empty());
  // Written back, the store is the same file.
  ASSERT_TRUE(pass.SaveStore());
  EXPECT_EQ(portal.Read(kStore), fixture);
}

TEST_F(PassSystemTest, TheSessionTokenIsOneHundredRandomCharacters) {
  std::string first = Login("");
  std::string second = Login("");
  ASSERT_EQ(first.size(), 104u);
  EXPECT_EQ(first.find_first_not_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|", 4),
            std::string::npos);
  EXPECT_NE(first, second);
  // The cookie is handed over once.
  EXPECT_EQ(pass.cookiePending, 0);
}

TEST_F(PassSystemTest, TheCookieIsFoundAmongOthers) {
  std::string cookie = Login("");
  std::string token = cookie.substr(4);
  const struct {
    std::string cookie;
    int result;
  } cases[] = {
      {cookie, 1},
      {"theme=dark; " + cookie + "; lang=ja", 1},
      {"theme=dark;" + cookie + ";lang=ja", 1},
      // A stale copy under another path does not hide the current one.
      {"acc=" + std::string(100, 'A') + "; " + cookie, 1},
      {"", 0},
      {"acc=", 0},
      {"acc=" + token.substr(0, 99), 0},
      {"acc=" + token.substr(1) + "@", 0},
      // The whole value is the token, not its first 100 bytes.
      {"acc=" + token + "XYZ", 0},
      {"acc=" + token + "XYZ; lang=ja", 0},
      {"acc=" + token + " ; lang=ja", 1},
      {"xacc=" + token, 0},
      {"theacc=" + token + "; acc=x", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithSession(c.cookie), c.result) << c.cookie;
    // A request let in for an unknown mode sees the error page.
    if (c.result == 1) {
      EXPECT_EQ(page, kErrorPage);
    }
  }
}

TEST_F(PassSystemTest, ASessionEndsNineHundredSecondsAfterItsLastUse) {
  std::string cookie = Login("");
  fakeNow += 899;
  EXPECT_EQ(WithSession(cookie), 1);
  fakeNow += 899;  // counted from the last use
  EXPECT_EQ(WithSession(cookie), 1);
  fakeNow += 900;
  EXPECT_EQ(WithSession(cookie), 0);
}

TEST_F(PassSystemTest, LogoffAndNewLoginsEndTheOldSession) {
  EXPECT_EQ(Run("system=Pass&mode=logoff"), 1);  // works without a session
  std::string first = Login("");
  std::string second = Login("");
  EXPECT_EQ(WithSession(first), 0);
  EXPECT_EQ(WithSession(second), 1);
  EXPECT_EQ(Run("system=Pass&mode=logoff"), 1);
  EXPECT_EQ(WithSession(second), 0);

  // A wrong password does not end the session that is open, nor change
  // its key or folders.
  std::string third = Login("");
  const std::string key = pass.rootDigest;
  EXPECT_TRUE(Login("wrong").empty());
  EXPECT_EQ(WithSession(third), 1);
  EXPECT_EQ(pass.rootDigest, key);
  EXPECT_EQ(FolderNames(), "00000000:一般|");
  // Without a mode the request is not the manager's.
  EXPECT_EQ(Run("system=Pass", third), 0);
}

TEST_F(PassSystemTest, TheRootPasswordChangeEnciphersTheStoreAnew) {
  std::string cookie = Login("");
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=n3w", cookie), 1);
  EXPECT_EQ(filePath, "tmp");
  EXPECT_EQ(page,
            "\r\n<html><head>\r\n<script language=\"JavaScript\">\r\n<!--\r\nfunction wp()\r\n{\r\n"
            "window.open(\"./index.html?system=Pass&mode=ShowMgr\",\"_top\")\r\n}\r\n//-->\r\n"
            "</script>\r\n</head>\r\n<body onLoad=\"wp()\">\r\n</body></html>\r\n");
  EXPECT_EQ(portal.Read(kStore).size(), 160u);  // format 2: header, text, tag
  EXPECT_EQ(WithSession(cookie), 1);  // the session goes on

  EXPECT_TRUE(Login("").empty());
  EXPECT_TRUE(Login("qzv").empty());
  EXPECT_FALSE(Login("n3w").empty());
  EXPECT_EQ(FolderNames(), "00000000:一般|");
}

TEST_F(PassSystemTest, AFailedRootPasswordChangeKeepsKeyAndFile) {
  std::string cookie = Login("");
  ASSERT_TRUE(pass.SaveStore());
  const std::string file = portal.Read(kStore);
  const std::string key = pass.rootDigest;
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig", cookie), 1);
  EXPECT_EQ(page, kErrorPage);
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=", cookie), 1);
  EXPECT_EQ(page, kErrorPage);
  // Longer than the field: refused, not cut, with the limit.
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=" + std::string(128, 'x'), cookie), 0);
  EXPECT_NE(refusal.find("127 バイトまで"), std::string::npos) << refusal;
  pass.makeDigest = NoDigest;
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=n3w", cookie), 1);
  EXPECT_EQ(page, kErrorPage);
  pass.makeDigest = PasswordDigest;
  EXPECT_EQ(pass.rootDigest, key);
  EXPECT_EQ(portal.Read(kStore), file);

  // A store that cannot be written keeps the old key.
  platform::RenameFile("QuintabelleData", "Moved");
  EXPECT_EQ(Run("system=Pass&mode=RootPassConfig&newpass=n3w", cookie), 1);
  EXPECT_EQ(page, kErrorPage);
  EXPECT_EQ(pass.rootDigest, key);
  platform::RenameFile("Moved", "QuintabelleData");
  EXPECT_EQ(portal.Read(kStore), file);
  EXPECT_FALSE(Login("").empty());
}

TEST_F(PassSystemTest, NoDigestMeansNoKeyAndNoLogin) {
  ASSERT_FALSE(Login("").empty());
  ASSERT_TRUE(pass.SaveStore());
  const std::string file = portal.Read(kStore);
  const std::string key = pass.rootDigest;
  pass.makeDigest = NoDigest;
  EXPECT_TRUE(Login("").empty());
  EXPECT_NE(page.find(kDamagedOrWrong), std::string::npos);
  EXPECT_EQ(pass.rootDigest, key);  // the open session keeps its key
  EXPECT_TRUE(pass.storeKey.IsSet());
  // Nothing can be saved without a key.
  pass.storeKey.Clear();
  EXPECT_FALSE(pass.SaveStore());
  EXPECT_EQ(portal.Read(kStore), file);
}

TEST_F(PassSystemTest, AModelTheFormatCannotHoldIsNotSaved) {
  ASSERT_FALSE(Login("").empty());
  ASSERT_TRUE(pass.SaveStore());
  const std::string file = portal.Read(kStore);
  pass.folders[0].name = "two\r\nlines";
  EXPECT_FALSE(pass.SaveStore());
  EXPECT_EQ(portal.Read(kStore), file);
}

// After five wrong passwords in a row each try waits out a pause that
// doubles from 1 s to 60 s; a try within it is refused without being tried
// (a right password included), and a right one after it starts afresh.
TEST_F(PassSystemTest, WrongPasswordsInARowPauseTheLogin) {
  std::string open = Login("");
  fakeMonotonic = 10000;
  // Each try; true when the password was tried (a refused one is not).
  auto tried = [&](const std::string& password) {
    int digests = 0;
    static int* counter = nullptr;
    counter = &digests;
    pass.makeDigest = [](std::string_view text, std::string& digest) {
      ++*counter;
      return PasswordDigest(text, digest);
    };
    Login(password);
    pass.makeDigest = PasswordDigest;
    return digests > 0;
  };
  // Four wrong passwords are tried freely; the fifth begins a pause of 1 s.
  auto fiveWrong = [&] {
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(tried("wrong"));
      EXPECT_EQ(filePath, kWrongPasswordPath);
    }
    EXPECT_TRUE(tried("wrong"));
    EXPECT_EQ(filePath, kPausedPath);
  };
  fiveWrong();
  for (int64_t pause : {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
    fakeMonotonic += pause - 1;
    EXPECT_FALSE(tried("")) << pause;
    EXPECT_EQ(filePath, kPausedPath);
    EXPECT_EQ(pass.cookiePending, 0);
    fakeMonotonic += 1;
    EXPECT_TRUE(tried("wrong")) << pause;
    EXPECT_EQ(filePath, kPausedPath);
  }
  // The page says when to try again, and once the pause is over, that
  // the login is open.
  fakeMonotonic += 1500;
  FollowRedirect();
  EXPECT_NE(page.find("（あと 59 秒）を過ぎてから、もう一度お試しください。"), std::string::npos) << page;
  EXPECT_NE(page.find(kPortalLink), std::string::npos);
  fakeMonotonic += 58500;
  FollowRedirect();
  EXPECT_NE(page.find("ログインできます。"), std::string::npos) << page;
  // The session that was open is still there.
  EXPECT_EQ(WithSession(open), 1);

  // A right password resets the count.
  EXPECT_FALSE(Login("").empty());
  fiveWrong();
  fakeMonotonic += 1000;
  EXPECT_TRUE(tried("wrong"));
  fakeMonotonic += 1999;
  EXPECT_FALSE(tried(""));
}

}  // namespace
