#include "server/pass/pass_csv.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/charset.h"
#include "server/core/wipe.h"
#include "server/pass/pass_fields.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n";
// Where a row of a manager without folders goes.
constexpr char kNoFolder[] = "一般";
// The root group that KeePassXC writes before each group's path.
constexpr std::string_view kKeePassRoot = "Root/";

// The columns a row is read from, by name (compared without regard to
// case); a layout is known when its header has all of them.
enum Column { kGroup, kTitle, kUser, kPassword, kUrl, kNotes, kColumns };
struct Layout {
  const char* names[kColumns];
  const char* type;  // the column that says what kind of row it is, if any
};
constexpr Layout kLayouts[] = {
    {{"group", "title", "username", "password", "url", "notes"}, nullptr},
    {{"folder", "name", "login_username", "login_password", "login_uri", "notes"}, "type"},
};
// Bitwarden's kinds of rows that are accounts or notes; cards and
// identities have no place in an item.
constexpr std::string_view kItemTypes[] = {"login", "note"};
// Bitwarden's custom fields go into the memo after its own text.
constexpr char kFieldsColumn[] = "fields";

void AppendQuoted(std::string& out, std::string_view value) {
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendUtf8Field(std::string& out, std::string_view program, bool last) {
  std::string utf8 = platform::Utf8FormOf(program);
  AppendQuoted(out, utf8);
  WipeString(utf8);
  out.append(last ? "\r\n" : ",");
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The count of continuation bytes the lead byte announces.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (extra == 4 || extra >= text.size() - i) return false;
    uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values past U+10FFFF.
    if ((extra == 1 && value < 0x80) || (extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Splits CSV text into rows of fields, following the quoting rules of RFC
// 4180 (line ends of either kind; a quoted field may hold them).
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Line() const { return line_; }
  // The next row into fields; false when it is broken (the reason in
  // problem), its rest then skipped to the end of its line.
  bool Row(std::vector<std::string>& fields, std::string& problem) {
    for (std::string& f : fields) WipeString(f);
    fields.clear();
    fields.emplace_back();
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\r' || c == '\n') {
        EndLine();
        return true;
      }
      if (c == ',') {
        ++pos_;
        fields.emplace_back();
      } else if (c == '"' && fields.back().empty()) {
        if (!Quoted(fields.back(), problem)) return false;
      } else {
        fields.back().push_back(c);
        ++pos_;
      }
    }
    return true;
  }

 private:
  void EndLine() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) EndLine();
  }
  bool Quoted(std::string& field, std::string& problem) {
    size_t startLine = line_;
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '"' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        field.push_back('"');
        pos_ += 2;
        continue;
      }
      if (c == '"') {
        ++pos_;
        if (pos_ >= text_.size() || text_[pos_] == ',' || text_[pos_] == '\r' || text_[pos_] == '\n') return true;
        problem = "引用符（\"）で囲んだ欄の後に文字があります。";
        SkipLine();
        return false;
      }
      // Line ends inside a field count towards the line numbers.
      if (c == '\n' || (c == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n'))) ++line_;
      field.push_back(c);
      ++pos_;
    }
    line_ = startLine;
    problem = "引用符（\"）が閉じられていません（ファイルの終わりまで読めませんでした）。";
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
};

// The index of each column of layout in the header, or nullopt when one
// is missing.
std::optional<std::vector<size_t>> FindColumns(const std::vector<std::string>& header, const Layout& layout) {
  std::vector<size_t> at;
  auto find = [&](const char* name) {
    for (size_t i = 0; i < header.size(); ++i)
      if (Lower(header[i]) == name) return i;
    return header.size();
  };
  for (const char* name : layout.names) at.push_back(find(name));
  at.push_back(layout.type != nullptr ? find(layout.type) : header.size());
  at.push_back(layout.type != nullptr ? find(kFieldsColumn) : header.size());
  for (size_t k = 0; k < kColumns; ++k)
    if (at[k] == header.size()) return std::nullopt;
  return at;
}

// A memo's line ends as the store keeps them: CR LF.
std::string MemoLines(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\r' || text[i] == '\n')
      out.append("\r\n");
    else
      out.push_back(text[i]);
  }
  return out;
}

// One value into the program's form, checked as its form field is; empty
// when it may be taken, else why not.
std::string TakeValue(std::string_view utf8, const TypedFieldRule& rule, std::string& value) {
  value = platform::ProgramFormOf(rule.multiLine ? MemoLines(utf8) : std::string(utf8));
  return CheckTypedValue(rule, value);
}

std::string ReadRow(const std::vector<std::string>& fields, const std::vector<size_t>& at, CsvItem& row) {
  for (const std::string& f : fields)
    if (!IsUtf8(f)) return "UTF-8 の文字として読めないバイトがあります。";
  size_t typeColumn = at[kColumns], fieldsColumn = at[kColumns + 1];
  if (typeColumn < fields.size() &&
      std::find(std::begin(kItemTypes), std::end(kItemTypes), Lower(fields[typeColumn])) == std::end(kItemTypes))
    return "種類「" + platform::ProgramFormOf(fields[typeColumn]) + "」は読み込めません（login と note だけです）。";
  std::string group = fields[at[kGroup]];
  if (group.compare(0, kKeePassRoot.size(), kKeePassRoot) == 0) group.erase(0, kKeePassRoot.size());
  if (group.empty()) group = platform::Utf8FormOf(kNoFolder);
  std::string notes = fields[at[kNotes]];
  if (fieldsColumn < fields.size() && !fields[fieldsColumn].empty())
    notes.append(notes.empty() ? "" : "\n").append(fields[fieldsColumn]);
  std::string problem = TakeValue(group, kFolderName, row.folder);
  if (problem.empty() && row.folder == "[itm]") problem = "フォルダ名「[itm]」は使えません。";
  std::string PassItem::*const targets[] = {&PassItem::ItemName, &PassItem::ID, &PassItem::Password,
                                             &PassItem::URL, &PassItem::Memo};
  const std::string* values[] = {&fields[at[kTitle]], &fields[at[kUser]], &fields[at[kPassword]],
                                 &fields[at[kUrl]], &notes};
  for (size_t i = 0; i < std::size(kItemFields) && problem.empty(); ++i)
    problem = TakeValue(*values[i], kItemFields[i], row.item.*targets[i]);
  WipeString(notes);
  return problem;
}

}  // namespace

CsvItem::~CsvItem() { WipeString(folder); }

std::string WriteItemsCsv(const std::vector<PassFolder>& folders) {
  std::string out(kHeader);
  for (const PassFolder& f : folders)
    for (const PassItem& item : f.items) {
      AppendUtf8Field(out, f.name, false);
      for (const std::string* value : {&item.ItemName, &item.ID, &item.Password, &item.URL})
        AppendUtf8Field(out, *value, false);
      AppendUtf8Field(out, item.Memo, true);
    }
  return out;
}

CsvImport ReadItemsCsv(std::string_view csv) {
  CsvImport result;
  if (csv.substr(0, kBom.size()) == kBom) csv.remove_prefix(kBom.size());
  CsvReader reader(csv);
  std::vector<std::string> fields;
  std::string problem;
  std::optional<std::vector<size_t>> columns;
  bool headerRead = reader.Row(fields, problem);
  const size_t width = fields.size();
  if (headerRead)
    for (const Layout& layout : kLayouts)
      if (!columns) columns = FindColumns(fields, layout);
  if (!columns) {
    result.refusal =
        "最初の行が見出しとして読めません。KeePassXC の列（Group, Title, Username, Password, URL, Notes）か、"
        "Bitwarden の列（folder, favorite, type, name, notes, fields, reprompt, login_uri, login_username, "
        "login_password, login_totp）の見出しが要ります。";
    return result;
  }
  while (!reader.AtEnd()) {
    size_t line = reader.Line();
    problem.clear();
    bool read = reader.Row(fields, problem);
    if (read && fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    CsvItem row;
    if (read && fields.size() != width)
      problem = "欄の数が見出しと違います（" + std::to_string(fields.size()) + " 個）。";
    if (read && problem.empty()) problem = ReadRow(fields, *columns, row);
    if (problem.empty())
      result.items.push_back(std::move(row));
    else
      result.problems.push_back({line, problem});
  }
  for (std::string& f : fields) WipeString(f);
  return result;
}
