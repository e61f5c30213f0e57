#include "server/core/page_head.h"

#include <string_view>

#include "platform/file.h"
#include "platform/notify.h"

namespace {

// Hands out the lines of a text file as a line reader with a fixed buffer
// would: the line end (LF or CR LF) removed, long lines in pieces.
class LineReader {
 public:
  LineReader(std::string_view text, size_t limit) : text_(text), limit_(limit) {}

  // False when nothing is left. atEnd tells whether this line was the
  // file's last, ending without a line feed.
  bool Next(std::string_view& line, bool& atEnd) {
    if (pos_ >= text_.size()) return false;
    size_t lf = text_.find('\n', pos_);
    size_t end = lf == std::string_view::npos ? text_.size() : lf;
    if (end - pos_ > limit_) {
      line = text_.substr(pos_, limit_);
      pos_ += limit_;
      atEnd = false;
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    atEnd = lf == std::string_view::npos || pos_ >= text_.size();
    return true;
  }

 private:
  std::string_view text_;
  size_t limit_;
  size_t pos_ = 0;
};

}  // namespace

bool CopyPageHead(std::string& out, const std::string& pagePath, size_t lineLimit,
                  bool reportMissing) {
  std::string page;
  if (!platform::ReadWholeFile(pagePath, page)) {
    if (reportMissing) platform::ShowMessage("ファイルをオープンできません");
    return false;
  }
  LineReader lines(page, lineLimit);
  std::string_view line;
  bool atEnd = false;
  if (!lines.Next(line, atEnd) || atEnd) return false;  // the first line is dropped
  while (lines.Next(line, atEnd)) {
    size_t tag = line.find("<body");
    if (tag == std::string_view::npos) tag = line.find("<BODY");
    if (tag != std::string_view::npos) {
      size_t close = line.find('>', tag);
      if (close == std::string_view::npos) return false;
      out.append(line.substr(tag, close - tag + 1)).append("\r\n");
      return true;
    }
    out.append(line).append("\r\n");
    if (atEnd) return false;
  }
  return false;
}
