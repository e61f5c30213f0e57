// The ToDo list over HTTP: posted entries, list links, the edit page, the
// icon import, and the store across a restart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <vector>

#include "folder_watch.h"
#include "portal_server.h"

namespace qbtest {
namespace {

class ToDoHttpTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<html><head><title>ToDo</title></head>\n<body>\n<todo_show2>\n</body></html>\n");
  }
  std::string Post(const std::string& page, const std::string& body) {
    return Exchange(port, "POST /" + page + " HTTP/1.1\r\n" + HostHeader() +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string Redirect(const std::string& page) {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/" + page +
           "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n";
  }
  // The comments of the list, in order, from the rendered page.
  std::string Listed(const std::string& target = "/index.html") {
    std::string body = Split(GetPage(target)).body;
    std::string out;
    const std::string open = "<font color=\"";
    for (size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
      size_t text = body.find("\">\r\n", at) + 4;
      out += body.substr(text, body.find("\r\n", text) - text) + "|";
    }
    return out;
  }
};

TEST_F(ToDoHttpTest, PostedEntriesAreListedMovedAndDeleted) {
  portal.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\na\r\n<--EOM-->\r\n"
                                           "22222222\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nb\r\n<--EOM-->\r\n");
  StartServer();
  EXPECT_EQ(Listed(), "a|b|");
  const std::string form = "system=ToDo&mode=regist&table=WRITE1&comment=";
  EXPECT_EQ(Post("index.html", form + "%93%FA%96%7B&color=%2377CCFF&icon="), Redirect("index.html"));
  EXPECT_EQ(Listed(), "日本|a|b|");  // the newest on top
  // A refused post is answered with the reason and changes nothing.
  EXPECT_EQ(Split(Post("index.html", form + "third&icon=")).status, "HTTP/1.0 400 Bad Request");
  EXPECT_EQ(Listed(), "日本|a|b|");

  // The links change the list and answer with the page's own address, so
  // a reload of what the browser shows repeats nothing.
  const struct {
    const char* target;
    const char* listed;
  } links[] = {
      {"/index.html?system=ToDo&mode=age&hash=22222222", "日本|b|a|"},
      {"/index.html?system=ToDo&mode=sage&hash=22222222", "日本|a|b|"},
      {"/index.html?system=ToDo&mode=sage&hash=22222222", "日本|a|b|"},  // already at the bottom
      {"/index.html?system=ToDo&mode=del&hash=11111111", "日本|b|"},
      {"/index.html?system=ToDo&mode=del&hash=11111111", "日本|b|"},  // gone: nothing more to do
      {"/?system=ToDo&mode=age&hash=22222222", "b|日本|"},
  };
  for (const auto& link : links) {
    EXPECT_EQ(GetPage(link.target), Redirect("index.html")) << link.target;
    EXPECT_EQ(Listed(), link.listed) << link.target;
  }
  // Commands that only show something answer with the page at once.
  EXPECT_EQ(Split(GetPage("/index.html?system=ToDo&mode=IconPreview")).status, "HTTP/1.0 200 OK");
  ASSERT_EQ(GetPage("/index.html?system=ToDo&mode=sage&hash=22222222"), Redirect("index.html"));
  std::string store = portal.Read("QuintabelleData/ToDo.log");
  const std::string tail = "\r\n<--EOM-->\r\n22222222\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nb\r\n<--EOM-->\r\n";
  ASSERT_GE(store.size(), tail.size());
  EXPECT_EQ(store.substr(store.size() - tail.size()), tail);
  EXPECT_NE(store.find("\r\n77CCFF\r\nWRITE1\r\n日本\r\n<--EOM-->\r\n"), std::string::npos);
}

// A browser sends the text before the colour and the icon: a text that
// mentions an icon or a colour is stored as typed, with the chosen ones.
TEST_F(ToDoHttpTest, AWordOfTheTextNeverStandsInForAField) {
  portal.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\na\r\n<--EOM-->\r\n");
  StartServer();
  const struct {
    std::string body;
    std::string record;  // icon, colour, table and text as stored
  } cases[] = {
      {"system=ToDo&mode=regist&table=WRITE1&comment=new+icons+for+the+site&color=%2377CCFF&icon=star.png",
       "\r\nstar.png\r\n77CCFF\r\nWRITE1\r\nnew icons for the site\r\n<--EOM-->"},
      {"system=ToDo&mode=regist&table=WRITE1&comment=color+of+the+walls&color=%2377CCFF&icon=star.png",
       "\r\nstar.png\r\n77CCFF\r\nWRITE1\r\ncolor of the walls\r\n<--EOM-->"},
      {"system=ToDo&mode=regist&table=WRITE1&comment=colorful+balloons+for+the+party&color=%2377CCFF&icon=star.png",
       "\r\nstar.png\r\n77CCFF\r\nWRITE1\r\ncolorful balloons for the party\r\n<--EOM-->"},
      {"system=ToDo&mode=rewrite&hash=11111111&comment=my+icon+set&color=%23DF0000&icon=star.png",
       "11111111\r\nd1\r\nstar.png\r\nDF0000\r\nWRITE1\r\nmy icon set\r\n<--EOM-->"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Post("index.html", c.body), Redirect("index.html")) << c.body;
    EXPECT_NE(portal.Read("QuintabelleData/ToDo.log").find(c.record), std::string::npos)
        << c.body << "\n" << portal.Read("QuintabelleData/ToDo.log");
  }
}

TEST_F(ToDoHttpTest, EditPageIsServedOnceAndItsPostRewritesTheEntry) {
  portal.Write("QuintabelleData/ToDo.log", "12345678\r\nd\r\n\r\n77CCFF\r\nWRITE1\r\nold\r\n<--EOM-->\r\n");
  StartServer();
  // The page holds the user's text: it never comes to the portal folder.
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  Answer edit = Split(GetPage("/index.html?system=ToDo&mode=edit&hash=12345678"));
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
  EXPECT_EQ(edit.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(edit.headers["Content-Type"], "text/html");
  EXPECT_EQ(edit.body.rfind("<html><head><title>ToDo</title></head>\r\n<body>\r\n\r\n<form", 0), 0u);
  EXPECT_NE(edit.body.find("<input type=hidden name=mode value=\"rewrite\">"), std::string::npos);
  EXPECT_NE(edit.body.find("value=\"#77CCFF\" checked>"), std::string::npos);
  EXPECT_FALSE(portal.Has("tmp"));
  // An unknown hash serves the page itself.
  EXPECT_NE(Split(GetPage("/index.html?system=ToDo&mode=edit&hash=99999999")).body.find("<todo_show2>"),
            std::string::npos);

  std::string body = "system=ToDo&mode=rewrite&hash=12345678&date=x&comment=new&color=%23FF8888&icon=";
  EXPECT_EQ(Post("index.html", body), Redirect("index.html"));
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"),
            "12345678\r\nd\r\n\r\nFF8888\r\nWRITE1\r\nnew\r\n<--EOM-->\r\n");
  EXPECT_EQ(Split(Post("index.html", "system=ToDo&mode=rewrite&hash=1&comment=x&color=%23FF8888&icon=")).status,
            "HTTP/1.0 400 Bad Request");
}

TEST_F(ToDoHttpTest, StoreSurvivesARestartAndDamageDoesNotStopTheServer) {
  // A record with an overlong line, then one cut short by the end of the file.
  portal.Write("QuintabelleData/ToDo.log", "1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\n" + std::string(3000, 'x') +
                                               "\r\n<--EOM-->\r\n2\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\ncut");
  StartServer();
  const std::string longLine = std::string(2047, 'x') + "<br>" + std::string(953, 'x');
  EXPECT_EQ(Listed(), longLine + "|");
  EXPECT_EQ(Post("index.html", "system=ToDo&mode=regist&table=WRITE2&comment=kept&color=%23000000&icon="),
            Redirect("index.html"));
  EXPECT_EQ(server.Stop(), 0);
  ServerProcess restarted;
  port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  ASSERT_TRUE(restarted.Start(portal.Path(), port)) << restarted.Stderr();
  EXPECT_EQ(Listed(), "kept|" + longLine + "|");
}

// The add-icon form uploads the file; what is stored is the upload, under
// its base name, and only when it is an image of at most 1 MiB.
class IconUploadTest : public ToDoHttpTest {
 protected:
  static constexpr char kBoundary[] = "----WebKitFormBoundaryQb10";
  std::string Upload(const std::string& fileName, const std::string& content) {
    std::string body = Field("system", "ToDo") + Field("mode", "IconAdd") + "--" + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"path\"; filename=\"" + fileName +
                       "\"\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--" + kBoundary + "--\r\n";
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                              "Content-Type: multipart/form-data; boundary=" + kBoundary +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  static std::string Field(const std::string& name, const std::string& value) {
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
           value + "\r\n";
  }
  std::vector<std::string> Icons() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(portal.Path() + "/QuintabelleData/Icon"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(40, '\x01');
};

TEST_F(IconUploadTest, AnImageIsStoredUnderItsBaseNameAndShownInThePreview) {
  StartServer();
  std::string add = Split(GetPage("/index.html?system=ToDo&mode=IconAddForm")).body;
  EXPECT_NE(add.find("<form method=\"POST\" action=\"./index.html\" enctype=\"multipart/form-data\">"),
            std::string::npos);
  EXPECT_NE(add.find("<input type=hidden name=mode value=\"IconAdd\">"), std::string::npos);
  EXPECT_NE(add.find("<input name=path type=file"), std::string::npos);

  EXPECT_EQ(Upload("pic.png", kPng), Redirect("index.html"));
  // A name with a folder part, the Windows way or the other, keeps its base name.
  EXPECT_EQ(Upload("C:\\Users\\me\\gif.gif", "GIF89a"), Redirect("index.html"));
  EXPECT_EQ(Upload("../../up.gif", "GIF87a"), Redirect("index.html"));
  // The same name again replaces the icon.
  EXPECT_EQ(Upload("pic.png", kPng + "more"), Redirect("index.html"));
  EXPECT_EQ(Icons(), (std::vector<std::string>{"gif.gif", "pic.png", "up.gif"}));
  EXPECT_EQ(portal.Read("QuintabelleData/Icon/pic.png"), kPng + "more");
  EXPECT_EQ(portal.Read("QuintabelleData/Icon/gif.gif"), "GIF89a");
  EXPECT_FALSE(portal.Has("up.gif"));

  std::string preview = Split(GetPage("/index.html?system=ToDo&mode=IconPreview")).body;
  EXPECT_NE(preview.find("<img src=\"./QuintabelleData/Icon/pic.png\" alt=\"pic.png\">"), std::string::npos);
  EXPECT_EQ(Split(GetPage("/QuintabelleData/Icon/pic.png")).body, kPng + "more");
}

// What a browser posts for a select option of a Shift-JIS page.
std::string FormEncoded(const std::string& value) {
  std::string out;
  for (char c : value) {
    unsigned char b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += {'%', kHex[b >> 4], kHex[b & 15]};
    }
  }
  return out;
}

// An icon of any name the upload takes is linked by a path that answers
// the image, in both ToDo layouts' entries, the icon list and from a page
// in a sub-folder, and stays selected when its entry is edited.
TEST_F(IconUploadTest, IconsOfAnyNameAreLinkedAndKeptOnEdit) {
  portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
  portal.Write("sub/index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
  StartServer();
  const struct {
    std::string name;
    std::string path;  // the link after the icon folder
  } kCases[] = {
      {"さくら.png", "%82%B3%82%AD%82%E7.png"},
      {"ハート 赤.png", "%83n%81%5B%83g%20%90%D4.png"},
      {"星+月.png", "%90%AF%2B%8C%8E.png"},
      {"100%.png", "100%25.png"},
      {"記号&#.png", "%8BL%8D%86%26%23.png"},
      {"\x81\x40%41 pct.png", "%81%40%2541%20pct.png"},
      // Shift-JIS bytes that read as UTF-8 ("ﾃｱ" as "ñ") go as UTF-8.
      {"\xC3\xB1.png", "%EF%BE%83%EF%BD%B1.png"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Split(Upload(c.name, kPng)).status, "HTTP/1.1 302 Found");
    for (const char* table : {"WRITE1", "WRITE2"}) {
      std::string posted = FormEncoded(c.name);
      ASSERT_EQ(Post("index.html", std::string("system=ToDo&mode=regist&table=") + table +
                                       "&comment=x&color=%23FFFFFF&icon=" + posted),
                Redirect("index.html"));
      // The store keeps the field as it was posted.
      std::string store = portal.Read("QuintabelleData/ToDo.log");
      EXPECT_NE(store.find("\r\n" + posted + "\r\nFFFFFF\r\n" + table + "\r\n"), std::string::npos);
      std::string img = "<img src=\"./QuintabelleData/Icon/" + c.path + "\"";
      EXPECT_NE(Split(GetPage("/index.html")).body.find(img), std::string::npos);
      EXPECT_NE(Split(GetPage("/sub/index.html")).body.find("<img src=\"/QuintabelleData/Icon/" + c.path + "\""),
                std::string::npos);
      EXPECT_NE(Split(GetPage("/index.html?system=ToDo&mode=IconPreview")).body.find(img), std::string::npos);
      EXPECT_EQ(Split(GetPage("/QuintabelleData/Icon/" + c.path)).body, kPng);

      std::string hash = store.substr(0, store.find("\r\n"));
      std::string edit = Split(GetPage("/index.html?system=ToDo&mode=edit&hash=" + hash)).body;
      std::string option = "<option value=\"" + c.name + "\" selected>";
      for (auto [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"}})
        for (size_t at = option.find(from, 15); at != std::string::npos; at = option.find(from, at + to.size()))
          option.replace(at, from.size(), to);
      EXPECT_NE(edit.find(option), std::string::npos) << edit;
      // Saved unchanged, the entry keeps its icon.
      ASSERT_EQ(Post("index.html", "system=ToDo&mode=rewrite&hash=" + hash +
                                       "&comment=x&color=%23FFFFFF&icon=" + posted),
                Redirect("index.html"));
      EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), store);
    }
  }
}

// A store written before keeps its icon fields as they are and shows them.
TEST_F(IconUploadTest, OlderStoredIconFieldsAreReadUnchanged) {
  portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
  const std::string store = "11111111\r\nd1\r\n%83n%81%5B%83g+%90%D4.png\r\nFFFFFF\r\nWRITE1\r\na\r\n<--EOM-->\r\n"
                            "22222222\r\nd2\r\nplain.png\r\nFFFFFF\r\nWRITE2\r\nb\r\n<--EOM-->\r\n";
  portal.Write("QuintabelleData/ToDo.log", store);
  portal.Write(Utf8(u8"QuintabelleData/Icon/ハート 赤.png"), kPng);
  portal.Write("QuintabelleData/Icon/plain.png", kPng);
  StartServer();
  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_NE(page.find("<img src=\"./QuintabelleData/Icon/%83n%81%5B%83g%20%90%D4.png\" "
                      "alt=\"%83n%81%5B%83g+%90%D4.png\">"),
            std::string::npos);
  EXPECT_NE(page.find("<img src=\"./QuintabelleData/Icon/plain.png\" alt=\"plain.png\">"), std::string::npos);
  // Moving an entry writes the store again: both fields stay as they were.
  ASSERT_EQ(Split(GetPage("/index.html?system=ToDo&mode=sage&hash=11111111")).status, "HTTP/1.1 302 Found");
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), store.substr(store.find("22222222")) +
                                                       store.substr(0, store.find("22222222")));
}

std::string Times(int n, const std::string& piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Names that could not be shown are refused with the reason: a ":" (it
// was read as a folder separator), and half-width katakana that read as
// UTF-8, whose address as UTF-8 is longer than the server reads.
TEST_F(IconUploadTest, NamesThatCannotBeServedAreRefused) {
  StartServer();
  for (const std::string& name : {std::string("notes: todo.png"), Times(28, "\xC3\xB1") + ".png"}) {
    Answer refused = Split(Upload(name, kPng));
    EXPECT_EQ(refused.status, "HTTP/1.0 400 Bad Request") << name;
  }
  EXPECT_TRUE(Icons().empty());
}

TEST_F(IconUploadTest, NoFileIsReadFromAPathAndNonImagesAreNotStored) {
  portal.Write("secret.png", kPng);
  StartServer();
  // The old form posted a path for the server to copy: nothing is read.
  const std::string refused[] = {
      Post("index.html", "system=ToDo&mode=IconAdd&path=secret.png"),
      Post("index.html", "system=ToDo&mode=IconAdd&path=%2Fetc%2Fpasswd"),
      Upload("passwd", "root:x:0:0:root:/root:/bin/bash\n"),
      Upload("page.png", "<html><script>alert(1)</script>"),
      Upload("big.png", kPng + std::string(1024 * 1024, 'x')),
      Upload("", ""),
      Upload(".hidden.png", kPng),
      Upload(std::string(128, 'n'), kPng),
  };
  for (const std::string& answer : refused) EXPECT_EQ(Split(answer).status, "HTTP/1.0 400 Bad Request");
  EXPECT_TRUE(Icons().empty());
  EXPECT_TRUE(server.Running());
  // Exactly 1 MiB is allowed.
  EXPECT_EQ(Upload("max.png", kPng + std::string(1024 * 1024 - kPng.size(), 'x')), Redirect("index.html"));
  EXPECT_EQ(Icons(), std::vector<std::string>{"max.png"});
}

// An icon's name must say the image type its bytes show: "x.html" with a
// PNG's first bytes would otherwise be served as a page of this origin,
// next to the password manager.
TEST_F(IconUploadTest, NameMustEndInTheExtensionOfItsImageType) {
  StartServer();
  for (const char* name : {"x.html", "x.htm", "x.svg", "x.png.html", "x", "x.gif", "x.jpg", "x.png "}) {
    Answer answer = Split(Upload(name, kPng));
    EXPECT_EQ(answer.status, "HTTP/1.0 400 Bad Request") << name;
    EXPECT_NE(answer.body.find("ファイル名の拡張子が画像の種類と合いません。"), std::string::npos) << name;
  }
  EXPECT_TRUE(Icons().empty());
  // Any case of the right extension is taken, and the icon goes out as
  // the image it is, saved for this user alone.
  EXPECT_EQ(Upload("Shot.PNG", kPng), Redirect("index.html"));
  EXPECT_EQ(Upload("photo.JPeg", "\xFF\xD8\xFF\xE0"), Redirect("index.html"));
  Answer icon = Split(GetPage("/QuintabelleData/Icon/Shot.PNG"));
  EXPECT_EQ(icon.body, kPng);
  EXPECT_EQ(icon.headers["Content-Type"], "image/png");
  EXPECT_EQ(icon.headers["X-Content-Type-Options"], "nosniff");
  EXPECT_EQ(Split(GetPage("/QuintabelleData/Icon/photo.JPeg")).headers["Content-Type"], "image/jpeg");
  struct stat st;
  ASSERT_EQ(stat(portal.In("QuintabelleData/Icon/Shot.PNG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // One an older build took under a page's name never goes out as a page.
  portal.Write("QuintabelleData/Icon/old.html", kPng);
  EXPECT_EQ(Split(GetPage("/QuintabelleData/Icon/old.html")).headers["Content-Type"], "application/octet-stream");
}

}  // namespace
}  // namespace qbtest
