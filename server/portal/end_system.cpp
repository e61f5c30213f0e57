// The stop link and the stop command.
#include "platform/notify.h"
#include "server/core/generated_page.h"
#include "server/portal/portal.h"

namespace {

// What the browser shows once the user confirmed the stop: the portal
// page would come with nothing behind its links and icons any more.
constexpr char kEndedPage[] =
    "<html><head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
    "<title>Quintabelle - 終了しました</title>\r\n"
    "<style type=\"text/css\">body { font-family: sans-serif; margin: 24px; max-width: 50em; }</style>\r\n"
    "</head><body>\r\n"
    "<h1>Quintabelleを終了しました</h1>\r\n"
    "<p>このページのリンクはもう使えません。ウィンドウやタブは閉じてかまいません。</p>\r\n"
    "<p>もう一度使うときは、Quintabelleを起動してからポータルのページを開き直してください。</p>\r\n"
    "</body></html>\r\n";

constexpr char kStopQuestion[] = "Quintabelleを終了しますか？";

}  // namespace

void Portal::WriteEndSystemLink(std::string& out, const std::string& pageName) {
  out += "<a href=\"./" + pageName + "?system=ENDSYSTEM\">Quintabelleの終了</a>";
}

int Portal::HandleEndSystem(RequestInfo& request) {
  if (platform::AskYesNo(kStopQuestion)) {
    quitRequested = 1;
    PublishGeneratedPage(request, kEndedPage);
    return 0;
  }
  // Back to the page's own address, so a reload does not ask again.
  request.redirectToPage = true;
  return 0;
}

void Portal::ConfirmStop() {
  if (platform::AskYesNo(kStopQuestion)) quitRequested = 1;
}
