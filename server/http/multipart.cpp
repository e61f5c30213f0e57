// A small parser of our own: the body is already whole in memory (its size
// is bounded before it is read), only the parts' Content-Disposition is
// needed, and bytes are never converted, which the Shift-JIS forms rely
// on. Libraries for this format come with CGI or mail assumptions (their
// own input, character set conversion) that would have to be worked around.
#include "server/http/multipart.h"

#include "server/core/command_error.h"
#include "server/core/params.h"
#include "server/core/sjis.h"
#include "server/http/request_parser.h"

namespace {

constexpr size_t kMaxBoundary = 70;
constexpr char kUnreadableForm[] =
    "送信された内容を最後まで読み取れませんでした。通信が途中で切れた可能性があります。もう一度送信してください。";

// The pieces of a header value between ";" outside double quotes.
std::vector<std::string_view> SplitParameters(std::string_view value) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '"') quoted = !quoted;
    if (i == value.size() || (value[i] == ';' && !quoted)) {
      pieces.push_back(TrimBlanks(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  return pieces;
}

// A parameter's value without its quotes. Browsers send a quote, CR and
// LF in a name as %22, %0D and %0A; nothing else is escaped (a "\" is a
// byte of the name: in Shift-JIS it can be half of a character).
std::string ParameterValue(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string_view rest = raw.substr(i, 3);
    if (rest == "%22" || rest == "%0D" || rest == "%0A") {
      out += rest == "%22" ? '"' : rest == "%0D" ? '\r' : '\n';
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Finds parameter key (without regard to case) among pieces.
std::optional<std::string> FindParameter(const std::vector<std::string_view>& pieces, std::string_view key) {
  for (std::string_view piece : pieces) {
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    if (sjis::EqualsNoCase(TrimBlanks(piece.substr(0, equals)), key))
      return ParameterValue(TrimBlanks(piece.substr(equals + 1)));
  }
  return std::nullopt;
}

struct Disposition {
  std::optional<std::string> name;
  std::optional<std::string> fileName;
};

// The Content-Disposition of a part's header lines.
Disposition ReadDisposition(std::string_view headers) {
  Disposition disposition;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find("\r\n", start);
    if (end == std::string_view::npos) end = headers.size();
    std::string_view line = headers.substr(start, end - start);
    start = end + 2;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        !sjis::EqualsNoCase(TrimBlanks(line.substr(0, colon)), "content-disposition"))
      continue;
    std::vector<std::string_view> pieces = SplitParameters(line.substr(colon + 1));
    if (pieces.empty() || !sjis::EqualsNoCase(pieces[0], "form-data")) continue;
    disposition.name = FindParameter(pieces, "name");
    disposition.fileName = FindParameter(pieces, "filename");
  }
  return disposition;
}

void AddField(MultipartForm& form, std::string_view name, std::string_view value) {
  if (!form.params.empty()) form.params += '&';
  form.params += EncodeFormValue(name);
  form.params += '=';
  form.params += EncodeFormValue(value);
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
  std::vector<std::string_view> pieces = SplitParameters(contentType);
  if (pieces.empty() || !sjis::EqualsNoCase(pieces[0], "multipart/form-data")) return std::nullopt;
  std::optional<std::string> boundary = FindParameter(pieces, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > kMaxBoundary) return std::nullopt;
  if (boundary->find_first_of("\r\n") != std::string::npos) return std::nullopt;
  return boundary;
}

std::optional<MultipartForm> ParseMultipartForm(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  const std::string nextDelimiter = "\r\n" + delimiter;
  // The first delimiter opens the body or follows a preamble's line end.
  size_t pos = 0;
  if (!body.starts_with(delimiter)) {
    pos = body.find(nextDelimiter);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += 2;
  }
  pos += delimiter.size();
  MultipartForm form;
  for (;;) {
    if (body.substr(pos, 2) == "--") return form;  // the closing delimiter
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    // Header lines, then a blank line; a part may have no headers at all.
    size_t contentStart = 0;
    std::string_view headers;
    if (body.substr(pos, 2) == "\r\n") {
      contentStart = pos + 2;
    } else {
      size_t blank = body.find("\r\n\r\n", pos);
      if (blank == std::string_view::npos) return std::nullopt;
      headers = body.substr(pos, blank - pos);
      contentStart = blank + 4;
    }
    size_t contentEnd = body.find(nextDelimiter, contentStart);
    if (contentEnd == std::string_view::npos) return std::nullopt;
    std::string_view content = body.substr(contentStart, contentEnd - contentStart);
    Disposition disposition = ReadDisposition(headers);
    // A part without a name belongs to no field.
    if (disposition.name) {
      if (disposition.fileName)
        form.files.push_back({*disposition.name, *disposition.fileName, std::string(content)});
      else
        AddField(form, *disposition.name, content);
    }
    pos = contentEnd + nextDelimiter.size();
  }
}

bool TakePostBody(std::string& body, RequestInfo& request) {
  std::optional<std::string> boundary = MultipartBoundary(request.contentType);
  if (!boundary) {
    EndBodyText(body);
    return true;
  }
  std::optional<MultipartForm> form = ParseMultipartForm(body, *boundary);
  body.clear();
  if (!form) {
    RefuseCommand(request, kUnreadableForm);
    return false;
  }
  body = std::move(form->params);
  request.uploads = std::move(form->files);
  return true;
}
