// The portal's side of page answers: templates with the module blocks,
// and the password manager's requests for the answer's form.
#include "server/core/page_path.h"
#include "server/core/page_scope.h"
#include "server/portal/custom_tags.h"
#include "server/portal/portal.h"

// The marker text sits in the marker slot of tags, filled from the settings file's CUSTOMTAG
// section by Init.
bool Portal::HasCustomTags(platform::File& page) const {
  return ::HasMarker(page, tags[kMarkerSlot]);
}

bool Portal::HasMarker(std::string_view page) const { return ::HasMarker(page, tags[kMarkerSlot]); }

void Portal::RenderPage(platform::File& page, const std::string& pagePath, RenderSink& sink) {
  PageScope scope;
  // Set before rendering so the block writers, called back through WriteTagBlock during
  // RenderTemplate, build icon links relative to this page's folder.
  iconFolderLink = IconFolderLink(pagePath);
  // Passing *this as the tag source makes the template call WriteTagBlock once per tag, with the
  // page's base name as pageName.
  RenderTemplate(page, std::string(BaseName(pagePath)), *this, sink);
}

void Portal::RenderPage(std::string_view page, const std::string& pagePath, RenderSink& sink) {
  PageScope scope;
  iconFolderLink = IconFolderLink(pagePath);
  RenderTemplate(page, std::string(BaseName(pagePath)), *this, sink);
}

int Portal::FindTag(std::string_view tagText) const { return ::FindTag(tags, tagCount, tagText); }

bool Portal::WriteTagBlock(std::string_view tagText, std::string& out, const std::string& pageName) {
  int slot = FindTag(tagText);
  // A text matching no slot and a slot with no writer both give false, and nothing is written.
  BlockWriter writer = slot < 0 ? nullptr : WriterForSlot(slot);
  if (writer == nullptr) return false;
  writer(*this, out, pageName);
  return true;
}

bool Portal::TakeNoContent() {
  // The flag is taken once: clearing it keeps the next answer from also going out without content.
  if (pass.noContent == 0) return false;
  pass.noContent = 0;
  return true;
}

bool Portal::TakeSessionCookie(std::string& cookie) {
  if (pass.cookiePending == 0) return false;
  cookie = pass.TakeSessionCookie();
  return true;
}

bool Portal::InSession(const RequestInfo& request, std::string_view session) {
  return pass.CarriesSession(request.cookie, session);
}

bool Portal::SessionOpen(std::string_view session) { return pass.SessionOpen(session); }

int64_t Portal::RunTimers(int64_t nowMs) {
  // The icon's stop is asked here, on the server's thread between requests; the returned delay is
  // the clipboard timer's alone.
  if (tray.TakeStopRequest()) ConfirmStop();
  return pass.RunClipboardTimer(nowMs);
}
