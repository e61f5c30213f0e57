/*
 * Records a command's refusal, failure or oversized form in the request's error. Each public
 * function goes through SetError, which fills status, message and text only while no error is set,
 * and always returns 0.
 */
#include "server/core/command_error.h"

namespace {

constexpr char kFormTooLarge[] =
    "送信された内容が大きすぎるため、受け取りませんでした（16 MiB まで。アイコンにできる画像は 1 MiB までです）。";

int SetError(RequestInfo& request, int status, std::string_view message, std::string_view text) {
  // A status of 0 means no error yet; SendCommandOutcome tests the same value.
  if (request.error.status != 0) return 0;
  request.error.status = status;
  request.error.message = message;
  request.error.text = text;
  return 0;
}

}  // namespace

int RefuseCommand(RequestInfo& request, std::string_view message, std::string_view text) {
  return SetError(request, kRefusedStatus, message, text);
}

int FailCommand(RequestInfo& request, std::string_view message, std::string_view text) {
  return SetError(request, kFailedStatus, message, text);
}

int RefuseOversizedForm(RequestInfo& request) {
  return SetError(request, kTooLargeStatus, kFormTooLarge, "");
}
