// What the connection handling needs from the composition above the core
// (the portal and its modules). The core reaches the modules only through
// this, so that no core file includes a module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "server/core/render_sink.h"
#include "server/core/request_info.h"

class Site {
 public:
  // Hands the request to the module its parameters name; non-zero when a
  // module handled it.
  virtual int Dispatch(const std::string& params, RequestInfo& request) = 0;
  // True when the page is a template (the page is left at its start).
  virtual bool HasCustomTags(platform::File& page) const = 0;
  virtual bool HasMarker(std::string_view page) const = 0;
  // Copies the page into sink with each recognised tag's block after it.
  // pagePath is the page as the request named it ("sub/index.html").
  virtual void RenderPage(platform::File& page, const std::string& pagePath, RenderSink& sink) = 0;
  virtual void RenderPage(std::string_view page, const std::string& pagePath, RenderSink& sink) = 0;
  // True, once, when a module asked for "204 No Content" in place of the page.
  virtual bool TakeNoContent() = 0;
  // True, once, with the session cookie that the next redirect carries.
  virtual bool TakeSessionCookie(std::string& cookie) = 0;
  // The user confirmed the stop.
  virtual bool QuitRequested() const = 0;
  // True when the request carries the session named (a page kept for
  // that session may be handed to it).
  virtual bool InSession(const RequestInfo& request, std::string_view session) = 0;
  // True while the session named is still open (not logged off, replaced
  // or timed out), so a page kept for it is kept.
  virtual bool SessionOpen(std::string_view session) = 0;
  // Runs the work that is due by nowMs (monotonic) on the server's thread;
  // the milliseconds until the next is due, negative when none waits.
  virtual int64_t RunTimers(int64_t nowMs) = 0;
  // After a request: the number of the work its module started and its
  // answer waits for (a copy to the clipboard), once; 0 when the answer is
  // ready as built.
  virtual uint64_t TakeWaitingAnswer() = 0;
  // -1 while that work runs; 1 when it succeeded (the answer is then "204
  // No Content"), 0 when it failed (the answer built is sent).
  virtual int WaitingOutcome(uint64_t work) = 0;

 protected:
  ~Site() = default;
};
