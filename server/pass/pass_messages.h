// The short pages of the password manager.
#pragma once

inline constexpr char kWrongPasswordMessage[] = "\r\n<p>パスワードが違います。</p>";
inline constexpr char kErrorMessage[] = "\r\n<p>エラーが発生しました。</p>";
