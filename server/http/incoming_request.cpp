#include "server/http/incoming_request.h"

#include "server/http/multipart.h"
#include "server/http/request_guard.h"
#include "server/http/response.h"

size_t IncomingRequest::Room() const {
  if (state_ != State::Reading) return 0;
  if (headEnd_ == 0) return kHeaderBlockLimit - text_.size();
  return bodyLength_ - body_.size();
}

IncomingRequest::State IncomingRequest::Add(std::string_view bytes) {
  if (state_ != State::Reading) return state_;
  if (headEnd_ != 0) {
    body_.append(bytes.substr(0, Room()));
    return BodyProgress();
  }
  // The blank line may straddle the bytes before and these.
  size_t from = text_.size() < 3 ? 0 : text_.size() - 3;
  text_.append(bytes.substr(0, Room()));
  size_t blank = text_.find("\r\n\r\n", from);
  // Checked as the bytes come, so a block of bare line feeds, which never
  // ends for us, is refused at once.
  std::string_view head = std::string_view(text_).substr(0, blank == std::string::npos ? text_.size() : blank);
  if (HasBareLineFeed(head, from)) return Refuse(kBadRequest);
  if (blank == std::string::npos)
    return text_.size() >= kHeaderBlockLimit ? Refuse(kHeaderFieldsTooLarge) : state_;
  headEnd_ = blank + 4;
  ParseRequestHead(std::string_view(text_).substr(0, blank), head_);
  return HeadComplete();
}

IncomingRequest::State IncomingRequest::HeadComplete() {
  if (const char* refusal = HeadRefusal(head_)) return Refuse(refusal);
  if (head_.info.method != "POST") return state_ = State::Complete;
  bodyLength_ = static_cast<size_t>(head_.contentLength);
  body_.assign(std::string_view(text_).substr(headEnd_, bodyLength_));
  return BodyProgress();
}

IncomingRequest::State IncomingRequest::BodyProgress() {
  if (body_.size() < bodyLength_) return state_;
  // An upload form that cannot be read leaves its refusal for the answer.
  TakePostBody(body_, head_.info);
  return state_ = State::Complete;
}

IncomingRequest::State IncomingRequest::Refuse(const char* status) {
  refusal_ = status;
  return state_ = State::Refused;
}

bool IncomingRequest::MayLeaveBytesUnread() const {
  return head_.info.method != "GET" || headEnd_ != text_.size();
}
