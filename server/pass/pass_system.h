// Password manager: the enciphered store of folders and items, the root
// password, the login block and the session carried by the cookie "acc".
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "server/core/request_info.h"
#include "server/pass/crypto_hash.h"
#include "server/pass/pass_csv.h"
#include "server/pass/pass_store.h"
#include "server/pass/sealed_store.h"

inline constexpr char kPassStorePath[] = "QuintabelleData/PasswordMgr.log";
// The format 2 store as it was before the last save.
inline constexpr char kPassStoreBackupPath[] = "QuintabelleData/PasswordMgr.log.bak";

class PassSystem {
 public:
  // A session ends this many seconds after the last request that used it.
  static constexpr std::time_t kSessionSeconds = 900;
  static constexpr size_t kTokenLength = 100;
  // Wrong root passwords in a row that are tried without a pause; after
  // them each try waits a pause that doubles from the first to the longest.
  static constexpr int kFreeWrongLogins = 5;
  static constexpr int64_t kFirstPauseMs = 1000;
  static constexpr int64_t kLongestPauseMs = 60000;
  // A copied text leaves the clipboard this long after the copy unless the
  // settings say otherwise (PASS, ClipboardClearSeconds; 0 keeps it).
  static constexpr int kClipboardClearSeconds = 30;

  PassSystem() = default;
  PassSystem(const PassSystem&) = delete;
  PassSystem& operator=(const PassSystem&) = delete;
  ~PassSystem();

  // Start-up state; the initial root password comes from the settings
  // text (section PASS, key InitialRootPassword, "qzv" when missing), and
  // so does the clipboard's delay (ClipboardClearSeconds) and the format
  // the store is written in (StoreFormat: 2, or 1 for older programs).
  void Start(std::string_view settingsText);

  // The module entry: login and logoff for anyone, every other mode only
  // with a valid session. Non-zero when handled.
  int HandleRequest(const std::string& params, RequestInfo& request);
  // The login form, for the tag PASS_SHOW.
  void WriteLoginBlock(std::string& out, const std::string& pageName);

  // Opens the store with the digest of the posted password (the initial
  // one for an empty field) and starts a session; on success the request
  // leads to the manager page. A wrong password leaves the session, key
  // and folders that were there.
  bool Login(const std::string& params, RequestInfo& request);
  // The login form's post: refused at once during a pause, else the
  // login; a wrong password leads to the page that says so, and counts
  // towards the pause.
  int AnswerLogin(const std::string& params, RequestInfo& request);
  // The pages a login post leads to: a wrong password, a login paused.
  int WriteWrongPasswordPage(const std::string& params, RequestInfo& request);
  int WriteLoginPausedPage(const std::string& params, RequestInfo& request);
  // Milliseconds until the login pause is over; 0 when logins are open.
  int64_t LoginPauseLeftMs();
  // Enciphers the store anew under the posted "newpass". 0 when there is
  // none, no digest can be made, or the store cannot be written: the key
  // and the file then stay as they were.
  int ChangeRootPassword(const std::string& params, RequestInfo& request);

  // A new token from the system's secure random source; false (and no
  // session) when the source fails.
  bool StartSession();
  // True when text is the current token and the session has not expired;
  // the session is then extended.
  bool CheckSession(std::string_view text);
  void EndSession();
  // The session is over (logoff, expiry): its keys and a waiting import go.
  void ForgetKeys();
  // Hands the session cookie to the next redirect, once.
  std::string TakeSessionCookie();
  // The name of the current session, which a page generated for it
  // carries; empty when there is none.
  std::string SessionName() const;
  // True when the cookie holds a valid session and that session is the
  // one named (a page kept for it may be handed over).
  bool CarriesSession(std::string_view cookie, std::string_view name);
  // True while the session named is the current one and has not expired;
  // unlike CheckSession, this does not extend it.
  bool SessionOpen(std::string_view name) const;

  // The manager pages, each written in place of the requested page;
  // non-zero when written. WriteMainPage shows what nextMainView says
  // (0 nothing, 1 the new folder form, 2 the new item form), then 0.
  int WriteManagerPage(const std::string& params, RequestInfo& request);
  int WriteFolderTreePage(const std::string& params, RequestInfo& request);
  int WriteMainPage(const std::string& params, RequestInfo& request);
  int WriteRootPassPage(const std::string& params, RequestInfo& request);
  int WriteNewFolderPage(const std::string& params, RequestInfo& request);
  int WriteNewItemPage(const std::string& params, RequestInfo& request);
  // A folder's items (parameter dir) and the item edit form (item, dir).
  int WritePreviewPage(const std::string& params, RequestInfo& request);
  int WriteFolderPreview(RequestInfo& request, const std::string& dir);
  // iconFolder: the icon folder as a link from the page (IconFolderLink).
  void WriteItemBlock(std::string& out, const PassItem& item, const std::string& page, std::string_view iconFolder);
  int WriteItemEditPage(const std::string& params, RequestInfo& request);
  void WriteItemForm(std::string& out, const std::string& page, const PassItem* item);

  // The CSV page: the export form (root password asked again) and the
  // import form; the export itself, a download of every item; the
  // import's preview of an uploaded file, and its end (add or cancel).
  int WriteCsvPage(const std::string& params, RequestInfo& request);
  int ExportCsv(const std::string& params, RequestInfo& request);
  int PreviewImport(const std::string& params, RequestInfo& request);
  int FinishImport(const std::string& params, RequestInfo& request);
  int CancelImport(const std::string& params, RequestInfo& request);

  // The folder and item commands: each changes the model, saves the store
  // and answers with the reload page; 0 (and no change) when a field is
  // missing or refused, a folder is unknown, or the store cannot be saved.
  int CreateFolder(const std::string& params, RequestInfo& request);
  int RenameFolder(const std::string& params, RequestInfo& request);
  int DeleteFolder(const std::string& params, RequestInfo& request);
  int CreateItem(const std::string& params, RequestInfo& request);
  int EditItem(const std::string& params, RequestInfo& request);
  int DeleteItem(const std::string& params, RequestInfo& request);
  int MoveItem(const std::string& params, RequestInfo& request);

  // Starts putting an item's ID, password or both on the clipboard. The
  // page built says that nothing reached the clipboard (answered as a
  // failure); once the copy has succeeded the GET is answered with no
  // content instead (TakeCopyNumber, CopyOutcome).
  int CopyToClipboard(const std::string& params, RequestInfo& request);
  // Starts the copy of the stored text to the desktop clipboard through
  // clipboardCommand, or the desktop's own helper when that is empty; its
  // clearing is set up once it succeeded. False when it cannot start.
  bool PutClipboardText(std::string_view text);
  // The number of the copy the last request started, once; 0 when none.
  uint64_t TakeCopyNumber() { return std::exchange(copyToTell_, 0); }
  // What became of that copy: -1 under way, 1 copied, 0 not (a copy
  // that a later one replaced counts as not copied).
  int CopyOutcome(uint64_t number);
  // Looks at the copy or clearing under way and starts the clearing when
  // its time has come (nowMs on the monotonic clock); the milliseconds
  // until it should be called again (kClipboardPollMs while a helper
  // runs), or -1 when nothing waits.
  int64_t RunClipboardTimer(int64_t nowMs);
  // How often a helper under way is looked at: its end is seen this soon.
  static constexpr int64_t kClipboardPollMs = 5;
  // Clears a copied text now, if one waits (at the stop).
  void ForgetClipboard();

  // The requested page's head with message after it, as the answer.
  bool WriteMessagePage(RequestInfo& request, std::string_view message);
  // The start of a form that posts mode to the module at page.
  static void WriteFormStart(std::string& out, const std::string& page, std::string_view mode);
  // A page that reloads the whole window with the manager page.
  bool WriteReloadPage(RequestInfo& request);
  // Mode "ReloadMgr": where a command sent by a link is redirected.
  int ReloadManager(const std::string&, RequestInfo& request) { return WriteReloadPage(request); }
  // A link of the manager followed without a session: the page that says
  // the login has ended, with the way to the portal page in the whole
  // window.
  bool WriteSessionEndedPage(RequestInfo& request);
  // The paragraph with the link back to the requested portal page (with
  // its login form), opened in the whole window.
  static std::string PortalLink(const RequestInfo& request);

  // The store file. LoadStore empties folders first and opens the file
  // with password (format 2) or rootDigest, its digest (format 1); without
  // a file it opens a new store, for the initial root password only. It
  // leaves the key that SaveStore writes with: storeKey for format 2.
  // SaveStore keeps a format 2 file as the backup, then replaces the file
  // whole, or leaves both as they were.
  bool LoadStore(std::string_view password);
  bool SaveStore();
  PassFolder* FindFolder(std::string_view id) { return ::FindFolder(folders, id); }
  void InsertFolderByName(PassFolder folder) { ::InsertFolderByName(folders, std::move(folder)); }

  std::vector<PassFolder> folders;
  // The store key: the SHA-1 digest of the root password, 40 lowercase
  // hexadecimal characters; empty when there is none.
  std::string rootDigest;
  // The format 2 key, its salt and parameters; kept only while a session
  // is open.
  StoreKey storeKey;
  // The format SaveStore writes: 2, or 1 (setting StoreFormat).
  int storeFormat = 2;
  // The parameters of a new format 2 key (a new store, a converted one, a
  // new root password); tests make them cheap.
  StoreKdfParams storeKdf = kStoreKdf;
  std::string initialRootPassword = "qzv";

  int noContent = 0;      // answer the GET with 204 and no page
  int cookiePending = 0;  // the next redirect carries sessionToken
  std::string sessionToken;
  std::time_t lastAccess = -1;  // -1: no session
  // What the main frame shows next: 0 nothing, 1 the new folder form, 2
  // the new item form, 3 the folder nextMainFolder at its item
  // nextMainItem (after a command that made, changed or moved it).
  int nextMainView = 0;
  // What the last command did, shown once by the next empty main frame.
  std::string mainNotice;
  void NoteDone(std::string_view text);
  std::string nextMainFolder;
  std::string nextMainItem;
  // Wrong root passwords in a row (the pause's length follows from their
  // number) and when the pause the last one began ends (monotonic
  // milliseconds).
  int wrongLogins = 0;
  int64_t loginPauseEndMs = 0;
  // Seconds a copied text stays on the clipboard; 0 keeps it.
  int clipboardClearSeconds = kClipboardClearSeconds;
  // The program (with its arguments, separated by blanks) that takes
  // copied text on its standard input; empty for the desktop's own.
  std::string clipboardCommand;

  // Replaceable for tests: the clock of the session, the monotonic clock
  // of the login pause and the clipboard, and the digest maker.
  std::time_t (*clock)() = platform::Now;
  int64_t (*monotonicMs)() = platform::MonotonicMs;
  bool (*makeDigest)(std::string_view password, std::string& digest) = PasswordDigest;

 private:
  // A valid session among the "acc" cookies of the request.
  bool HasValidSession(std::string_view cookie);
  bool OpenNewStore(std::string_view password);
  // storeKey from password: with the file's salt and parameters, or a new
  // salt and storeKdf; a failure is a fault, not a wrong password.
  bool DeriveKey(std::string_view password, const SealedHeader* header);
  // The file's bytes for text in the format to write; empty on failure.
  std::string EncipherStore(std::string& text);
  // The current file, when it is format 2, copied to the backup.
  bool KeepBackup();
  // True when password is the root password of the open store.
  bool IsRootPassword(std::string_view password);
  // The folder named by the field "dir" of a link, with its field "item"
  // in hash; none when either is missing or too long, or no folder has
  // that id.
  PassFolder* FindLinkedFolder(const std::string& params, std::string& hash);
  // A new identifier: MakeHash of the current local time in timeFormat.
  std::string MakeIdentifier(const char* timeFormat);
  // Saves the changed model and answers: a form with the reload page, a
  // link with the redirect to it, so reloading repeats nothing. When the
  // store cannot be saved, folders goes back to before and the result is 0.
  int FinishCommand(RequestInfo& request, std::vector<PassFolder>& before);
  // The next manager shows the folder dir at the item hash.
  void ShowItemNext(const std::string& dir, const std::string& hash);
  // A wrong root password: counted, and a pause begins after enough.
  void CountWrongLogin();

  // The last login failed for a reason other than the password (the store
  // could not be read, no token could be made): the error page, not the
  // wrong-password page, says so.
  bool loginFault_ = false;
  // An uploaded CSV's readable rows, waiting for the user to add them.
  std::vector<CsvItem> importPending_;
  // Numbers the sessions, so a page kept for one is never handed to the next.
  uint64_t sessionSerial_ = 0;
  // The copied text (UTF-8) while it waits to be cleared, and when.
  std::string clipboardHeld_;
  int64_t clipboardClearAtMs_ = -1;
  // The helper's work under way: the latest copy (numbered) or a clearing.
  platform::ClipboardTask clipboardTask_;
  bool copying_ = false;
  uint64_t copyNumber_ = 0;
  int64_t copyStartedMs_ = 0;  // the clearing is counted from here
  int copyOutcome_ = -1;
  uint64_t copyToTell_ = 0;
  // Takes in what the task did; true while it still runs.
  bool PollClipboardTask(int64_t nowMs);
};
