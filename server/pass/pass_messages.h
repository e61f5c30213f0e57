// Texts that the password manager's pages and commands share.
#pragma once

inline constexpr char kWrongPasswordMessage[] = "\r\n<p>パスワードが違います。</p>";
inline constexpr char kErrorMessage[] = "\r\n<p>エラーが発生しました。</p>";
inline constexpr char kPageEnd[] = "</body></html>";
// The query of the manager page, where a login and a root password change
// lead.
inline constexpr char kManagerQuery[] = "?system=Pass&mode=ShowMgr";
