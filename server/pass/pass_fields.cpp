#include "server/pass/pass_fields.h"

#include "server/core/comment_text.h"
#include "server/core/params.h"

std::optional<std::string_view> FindField(std::string_view params, std::string_view name) {
  size_t pos = 0;
  while ((pos = params.find(name, pos)) != std::string_view::npos) {
    size_t after = pos + name.size();
    bool startsField = pos == 0 || params[pos - 1] == '&' || params[pos - 1] == '?';
    if (startsField && after < params.size() && params[after] == '=') {
      std::string_view rest = params.substr(after + 1);
      return rest.substr(0, rest.find('&'));
    }
    pos = after;
  }
  return std::nullopt;
}

bool ReadField(std::string_view params, std::string_view name, size_t limit, bool required,
               bool decode, std::string& value) {
  value.clear();
  std::optional<std::string_view> raw = FindField(params, name);
  if (!raw) return !required;
  if (raw->size() > limit || (required && raw->empty())) return false;
  value = decode ? DecodeFormValue(*raw) : std::string(*raw);
  return true;
}

std::optional<std::string> ReadMemo(std::string_view params) {
  std::optional<std::string_view> raw = FindField(params, "Memo");
  if (!raw) return std::nullopt;
  return DecodeStoredText(*raw, IsEndMarkLine);
}
