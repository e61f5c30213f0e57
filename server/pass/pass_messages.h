// Texts that the password manager's pages and commands share.
#pragma once

inline constexpr char kWrongPasswordMessage[] = "\r\n<p>パスワードが違います。</p>";
// A format 2 store that does not open: the password, or the file, and
// what to do about the file (which the failed login left as it was).
inline constexpr char kDamagedOrWrongMessage[] =
    "\r\n<p>パスワードが違うか、パスワードのファイル（QuintabelleData/PasswordMgr.log）が壊れています。"
    "ファイルには何も書き込んでいません。</p>"
    "\r\n<p>まずパスワードを確かめて、もう一度ログインしてください。</p>";
inline constexpr char kBackupAdvice[] =
    "\r\n<p>正しいパスワードでも開けないときは、ファイルが壊れています。一つ前に保存した内容が "
    "QuintabelleData/PasswordMgr.log.bak にあります（そのときのパスワードで開きます）。"
    "サーバーを止めて、壊れたファイルを別の名前に変えてから、PasswordMgr.log.bak の名前を "
    "PasswordMgr.log に変えてください。</p>";
inline constexpr char kNoBackupAdvice[] =
    "\r\n<p>正しいパスワードでも開けないときは、ファイルが壊れています。バックアップ "
    "（QuintabelleData/PasswordMgr.log.bak）はまだありません。ファイルを別の場所に写してから、"
    "壊れる前のファイルの写しがあればそれを戻してください。</p>";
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
