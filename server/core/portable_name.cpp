#include "server/core/portable_name.h"

#include "platform/charset.h"
#include "server/core/sjis.h"

const char kNotPortableName[] =
    "名前に「<」「>」「:」「\"」「|」「?」「*」「\\」「/」は使えません。末尾の「.」や空白、"
    "CON・PRN・AUX・NUL・COM1～COM9・LPT1～LPT9 という名前も使えません。別の名前にしてください。";

namespace {

constexpr std::string_view kForbidden = "<>:\"|?*\\/";

bool IsDeviceName(std::string_view name) {
  // The part before the first "." counts: "con.txt" is the console too.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (sjis::EqualsNoCase(stem, device)) return true;
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return sjis::EqualsNoCase(stem.substr(0, 3), "COM") || sjis::EqualsNoCase(stem.substr(0, 3), "LPT");
}

}  // namespace

bool IsPortableFileName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ' || IsDeviceName(name)) return false;
  // Character by character: a "\" or "|" may be the second byte of a
  // double-byte character, which is no separator.
  for (size_t i = 0; i < name.size(); i += sjis::CharLength(name, i))
    if (sjis::CharLength(name, i) == 1 && kForbidden.find(name[i]) != std::string_view::npos) return false;
  return true;
}

bool FitsOnDisk(std::string_view name) { return platform::Utf8FormOf(name).size() <= kDiskNameLimit; }
