// The password store's plain text, as deciphered. Any text that reads as
// a store and whose model fits the format is written back to a text that
// reads as the same model and is written again byte for byte the same,
// in whole cipher blocks. A model made from the input (folders with
// distinct ids; any bytes in names, fields and memos) that fits the
// format reads back from its text unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "server/pass/pass_store.h"

namespace {

bool SameItem(const PassItem& a, const PassItem& b) {
  return a.Hash == b.Hash && a.Dir == b.Dir && a.ItemName == b.ItemName && a.ID == b.ID &&
         a.Password == b.Password && a.Icon == b.Icon && a.URL == b.URL && a.Memo == b.Memo;
}

bool SameModel(const std::vector<PassFolder>& a, const std::vector<PassFolder>& b) {
  if (a.size() != b.size()) return false;
  for (size_t f = 0; f < a.size(); ++f) {
    if (a[f].id != b[f].id || a[f].name != b[f].name || a[f].items.size() != b[f].items.size()) return false;
    for (size_t i = 0; i < a[f].items.size(); ++i)
      if (!SameItem(a[f].items[i], b[f].items[i])) return false;
  }
  return true;
}

// Written, the model reads back the same, and its text is whole blocks.
void CheckWrittenBack(const std::vector<PassFolder>& folders, std::string_view input) {
  std::string text = FormatStoreText(folders);
  FUZZ_CHECK(text.size() % 8 == 0, input);
  std::vector<PassFolder> read;
  FUZZ_CHECK(ParseStoreText(text, read), input);
  FUZZ_CHECK(SameModel(read, folders), input);
  FUZZ_CHECK(FormatStoreText(read) == text, input);
}

void ParsedText(std::string_view text) {
  std::vector<PassFolder> folders;
  if (!ParseStoreText(text, folders) || !FitsStoreFormat(folders)) return;
  for (const PassFolder& folder : folders)
    for (const PassItem& item : folder.items) FUZZ_CHECK(item.Dir == folder.id, text);
  CheckWrittenBack(folders, text);
}

// Short fields with the bytes that matter often: line ends, marks.
std::string Field(FuzzedDataProvider& input) {
  static constexpr std::string_view kPieces[] = {"\r\n", "\r", "\n", "[dir]", "[itm]", "<--EOM-->",
                                                 "<--EOF-->", "<--EO", "-->", "\x88\xea", "\x81", " "};
  std::string field;
  size_t pieces = input.ConsumeIntegralInRange<size_t>(0, 4);
  for (size_t i = 0; i < pieces; ++i) {
    if (input.ConsumeBool())
      field += kPieces[input.ConsumeIntegralInRange<size_t>(0, std::size(kPieces) - 1)];
    else
      field += input.ConsumeRandomLengthString(12);
  }
  return field;
}

void BuiltModel(FuzzedDataProvider& input, std::string_view data) {
  std::vector<PassFolder> folders(input.ConsumeIntegralInRange<size_t>(0, 4));
  std::set<std::string> ids;
  for (PassFolder& folder : folders) {
    folder.id = Field(input);
    folder.name = Field(input);
    if (!ids.insert(folder.id).second) return;
  }
  size_t items = folders.empty() ? 0 : input.ConsumeIntegralInRange<size_t>(0, 6);
  for (size_t n = 0; n < items; ++n) {
    PassItem item;
    PassFolder& folder = folders[input.ConsumeIntegralInRange<size_t>(0, folders.size() - 1)];
    item.Dir = folder.id;
    for (std::string* field : {&item.Hash, &item.ItemName, &item.ID, &item.Password, &item.Icon, &item.URL, &item.Memo})
      *field = Field(input);
    folder.items.push_back(std::move(item));
  }
  if (FitsStoreFormat(folders)) CheckWrittenBack(folders, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParsedText(bytes);
  FuzzedDataProvider input(data, size);
  BuiltModel(input, bytes);
  return 0;
}
