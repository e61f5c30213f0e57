#include "server/pass/pass_fields.h"

#include "server/core/comment_text.h"
#include "server/core/form_field.h"
#include "server/core/params.h"

bool ReadField(std::string_view params, std::string_view name, size_t limit, bool required,
               bool decode, std::string& value) {
  value.clear();
  std::optional<std::string_view> raw = FormField(params, name);
  if (!raw) return !required;
  if (raw->size() > limit || (required && raw->empty())) return false;
  value = decode ? DecodeFormValue(*raw) : std::string(*raw);
  return true;
}

std::optional<std::string> ReadMemo(std::string_view params) {
  std::optional<std::string_view> raw = FormField(params, "Memo");
  if (!raw) return std::nullopt;
  return DecodeStoredText(*raw, IsEndMarkLine);
}
