// One parsed request. Each text field but the cookie has the capacity of
// its fixed buffer; a longer value is cut to the capacity less one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file sent by an upload form: its field, its name as the browser gave
// it, and its bytes.
struct UploadedFile {
  std::string field;
  std::string fileName;
  std::string content;
};

// What a refused (400, 413) or failed (500) command tells the user: what
// went wrong, and the text the form carried, shown again so it is not lost.
struct CommandError {
  int status = 0;  // 0: the command was not refused
  std::string message;
  std::string text;
};

struct RequestInfo {
  static constexpr size_t kMethodCapacity = 10;
  static constexpr size_t kTargetCapacity = 1024;
  static constexpr size_t kVersionCapacity = 10;
  static constexpr size_t kFilePathCapacity = 512;
  static constexpr size_t kHostCapacity = 256;
  static constexpr size_t kContentTypeCapacity = 256;

  std::string method;
  std::string target;   // path and query exactly as sent
  std::string version;
  std::string filePath; // the page to answer with; modules may change it
  // The requested page's path on disk: filePath as the request had it,
  // decoded. filePath stays as sent, for links and redirects back to it.
  std::string requestedFile;
  int32_t contentLength = 0;
  std::string cookie;    // whole: at most the header block's size
  std::string host;
  std::string contentType;
  // The files of an upload form; its other fields are the parameter text.
  std::vector<UploadedFile> uploads;
  // Set by a command that was refused or failed: the answer is then a page
  // that says so, in place of the page or the redirect.
  CommandError error;
  // Set by a command that changes stored data: a GET is answered with the
  // redirect to the page itself (its path without the query), as a form
  // post is, so reloading the page repeats nothing.
  bool redirectToPage = false;
  // A page a command generated in place of the requested one (filePath is
  // then "tmp"). It stays in memory: it may hold a password or the user's
  // texts, which must never lie on disk in the clear.
  std::string generatedPage;
  bool pageGenerated = false;
  // A file a command hands to the browser to save (the passwords' CSV):
  // sent as an attachment under downloadName, never shown as a page, and
  // wiped once sent. Empty name: none.
  std::string downloadName;
  std::string downloadContent;
  // The session a generated page belongs to: kept after a form post, it
  // goes only to a GET of "tmp" that the site finds in that session.
  // Empty: to the next GET of "tmp", whoever sends it.
  std::string pageSession;
  // The generated page tells of a failure (nothing was copied): it is
  // answered as one, with status 500.
  bool pageTellsFailure = false;

  // Sets filePath, cut to its capacity.
  void SetFilePath(std::string_view path);
};

// value cut to capacity - 1 bytes.
std::string CutToCapacity(std::string_view value, size_t capacity);
