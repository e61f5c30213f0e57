// Texts that the password manager's pages and commands share.
#pragma once

inline constexpr char kWrongPasswordMessage[] = "\r\n<p>パスワードが違います。</p>";
inline constexpr char kErrorMessage[] = "\r\n<p>エラーが発生しました。</p>";
inline constexpr char kPageEnd[] = "</body></html>";
inline constexpr char kLoggedOffMessage[] =
    "\r\n<p>パスワード管理からログオフしました。もう一度使うときは、元のページでログインしてください。</p>";
// The query of the manager page, where a login and a root password change
// lead.
inline constexpr char kManagerQuery[] = "?system=Pass&mode=ShowMgr";
// The pages a login post leads to when it did not open the store.
inline constexpr char kLoginFailedQuery[] = "?system=Pass&mode=LoginFailed";
inline constexpr char kLoginPausedQuery[] = "?system=Pass&mode=LoginPaused";
// Where a command sent by a link is redirected: the page that reloads the
// manager.
inline constexpr char kReloadQuery[] = "?system=Pass&mode=ReloadMgr";
