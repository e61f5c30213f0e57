// How a command reports that it was refused or failed, so the browser
// shows why instead of an empty answer.
#pragma once

#include <string_view>

#include "server/core/request_info.h"

inline constexpr int kRefusedStatus = 400;
inline constexpr int kFailedStatus = 500;
inline constexpr int kTooLargeStatus = 413;

// The refusal of a form whose command gave no reason of its own.
inline constexpr char kCommandRefused[] =
    "この操作は行えませんでした。送信された内容が足りないか、正しくありません。"
    "ページを開き直してから、もう一度お試しください。";

// The input cannot be taken (missing, too long, not allowed). text is what
// the form carried, to be shown again. Returns 0, the result of a command
// that did nothing, so a command can end with it. An error already set
// stays: the first cause is the one the user needs.
int RefuseCommand(RequestInfo& request, std::string_view message, std::string_view text = {});
// A file could not be read or written.
int FailCommand(RequestInfo& request, std::string_view message, std::string_view text = {});
// The form is larger than the server takes; its body stays unread.
int RefuseOversizedForm(RequestInfo& request);
