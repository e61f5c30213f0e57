// One request as its bytes arrive: the header block up to its blank line,
// then, for a POST, the body up to its Content-Length. Only a whole
// request goes on to the modules.
#pragma once

#include <string>
#include <string_view>

#include "server/http/request_parser.h"

class IncomingRequest {
 public:
  enum class State { Reading, Complete, Refused };

  // The most bytes to take now: what the header block may still grow by,
  // or what the body still lacks.
  size_t Room() const;
  // Takes bytes that arrived (at most Room() of them).
  State Add(std::string_view bytes);

  State GetState() const { return state_; }
  bool Started() const { return !text_.empty(); }
  // The header block is there, up to its blank line.
  bool HeadArrived() const { return headEnd_ != 0; }
  // The status of a refused request.
  const char* Refusal() const { return refusal_; }
  // Whether the client may have sent bytes that were not read: all but a
  // GET that ended at its blank line.
  bool MayLeaveBytesUnread() const;

  RequestHead& Head() { return head_; }
  std::string& Body() { return body_; }

 private:
  State Refuse(const char* status);
  // The header block is there: checks, then the body bytes that came with it.
  State HeadComplete();
  State BodyProgress();

  std::string text_;    // the header block as it arrives
  size_t headEnd_ = 0;  // just past the blank line; 0 while it is missing
  RequestHead head_;
  std::string body_;
  size_t bodyLength_ = 0;
  const char* refusal_ = nullptr;
  State state_ = State::Reading;
};
