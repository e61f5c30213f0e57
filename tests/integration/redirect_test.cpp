// Every command that changes stored data, sent as a GET link or a form
// post, is answered with the redirect to its page without the command's
// query, so reloading what the browser then shows repeats nothing.
// Commands that only choose what is shown answer with the page at once.
#include <gtest/gtest.h>

#include "portal_server.h"

namespace qbtest {
namespace {

class RedirectTest : public PortalServerTest {
 protected:
  void SetUp() override {
    const std::string page = "<!--qb-->\n<html><head></head>\n<body>\n<todo_show1><memo_show><week_show1>\n</body></html>\n";
    portal.Write("index.html", page);
    portal.Write("sub/page.html", page);
    portal.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\na\r\n<--EOM-->\r\n"
                                             "22222222\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nb\r\n<--EOM-->\r\n");
    StartServer();
  }
  std::string Send(const std::string& method, const std::string& path, const std::string& params) {
    if (method == "GET") return GetPage(path + "?" + params);
    return PostTo(path, params);
  }
  std::string Location(const std::string& page) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + page;
  }
};

TEST_F(RedirectTest, DataChangingCommandsRedirectToTheirPage) {
  const char* commands[] = {
      "system=ToDo&mode=regist&table=WRITE1&comment=c&color=%23000000&icon=",
      "system=ToDo&mode=age&hash=22222222",
      "system=ToDo&mode=sage&hash=22222222",
      "system=ToDo&mode=rewrite&hash=11111111&comment=new&color=%23000000&icon=",
      "system=Memo&mode=regist&subject=m.txt&comment=text",
      "system=Memo&mode=rewrite&name=m.txt&subject=m.txt&comment=again",
      "system=Cale&mode=regist&year=2004&month=5&day=16&comment=day",
      "system=Week&mode=regist&year=2004&month=5&day=17&comment=day",
  };
  for (const char* method : {"GET", "POST"}) {
    for (const char* page : {"index.html", "sub/page.html"}) {
      for (const char* params : commands) {
        Answer answer = Split(Send(method, std::string("/") + page, params));
        EXPECT_EQ(answer.status, "HTTP/1.1 302 Found") << method << " " << page << " " << params;
        // The memo page's save comes back to the memo page.
        std::string memoPage = std::string(params).find("mode=rewrite&name=m.txt") != std::string::npos
                                   ? "?system=Memo&mode=show&name=m.txt"
                                   : "";
        EXPECT_EQ(answer.headers["Location"], Location(page) + memoPage) << method << " " << page << " " << params;
        EXPECT_EQ(answer.body, "");
      }
    }
  }
  EXPECT_EQ(Split(Send("GET", "/", "system=ToDo&mode=age&hash=22222222")).headers["Location"], Location("index.html"));
  // A link whose entry is gone (a reload, a second click) has nothing to
  // do: the page's own address all the same.
  EXPECT_EQ(Split(Send("GET", "/index.html", "system=ToDo&mode=del&hash=99999999")).headers["Location"],
            Location("index.html"));
  EXPECT_EQ(portal.Read("m.txt"), "again");
  for (const char* method : {"GET", "POST"}) {
    EXPECT_EQ(Split(Send(method, "/index.html", "system=Memo&mode=del&name=m.txt")).headers["Location"],
              Location("index.html")) << method;
    portal.Write("m.txt", "again");
  }
}

TEST_F(RedirectTest, CommandsThatOnlyChooseWhatIsShownAnswerWithThePage) {
  portal.Write("memo.txt", "x");
  for (const char* params : {"system=Cale&mode=change&year=2004&month=5",
                             "system=Week&mode=change&year=2004&month=5&day=16&vector=fwrd",
                             "system=Week&mode=edit&year=2004&month=5&day=16",
                             "system=Memo&mode=show&name=memo.txt",
                             "system=ToDo&mode=edit&hash=11111111",
                             "system=ToDo&mode=IconPreview",
                             "system=ToDo&mode=list"}) {
    EXPECT_EQ(Split(Send("GET", "/index.html", params)).status, "HTTP/1.0 200 OK") << params;
  }
}

}  // namespace
}  // namespace qbtest
