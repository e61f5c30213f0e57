/*
 * Reads named fields from a request's parameter string under byte limits, checks the typed fields
 * of folders and items, and rebuilds the typed values as captioned text. ReadTypedField decodes a
 * field and passes it to CheckTypedValue, which returns an empty string when the value is accepted
 * and otherwise a sentence naming the fault. TypedFields calls AppendTypedField for each rule in
 * turn.
 */
#include "server/pass/pass_fields.h"

#include "server/core/comment_text.h"
#include "server/core/form_field.h"
#include "server/core/params.h"

bool ReadField(std::string_view params, std::string_view name, size_t limit, bool required,
               bool decode, std::string& value) {
  value.clear();
  std::optional<std::string_view> raw = FormField(params, name);
  // A missing field passes only when optional, and the value is left empty.
  if (!raw) return !required;
  // The limit counts the raw, still-encoded bytes.
  if (raw->size() > limit || (required && raw->empty())) return false;
  value = decode ? DecodeFormValue(*raw) : std::string(*raw);
  return true;
}


namespace {

constexpr std::string_view kStoreEnd = "<--EOF-->";

// A typed field as TypedFields shows it: one line, or the memo (when it
// holds anything) on the lines after its caption.
void AppendTypedField(std::string& text, std::string_view params, const TypedFieldRule& rule) {
  std::optional<std::string_view> raw = FormField(params, rule.name);
  // An empty memo adds nothing, but an empty one-line field still adds its caption line.
  if (!raw || (rule.multiLine && raw->empty())) return;
  text.append(rule.caption).append(rule.multiLine ? ":\r\n" : ": ").append(DecodeFormValue(*raw));
  if (!rule.multiLine) text.append("\r\n");
}

}  // namespace

std::string ReadTypedField(std::string_view params, const TypedFieldRule& rule, std::string& value) {
  value.clear();
  std::optional<std::string_view> raw = FormField(params, rule.name);
  if (raw) value = rule.multiLine ? DecodeStoredText(*raw, IsEndMarkLine) : DecodeFormValue(*raw);
  return CheckTypedValue(rule, value);
}

std::string CheckTypedValue(const TypedFieldRule& rule, const std::string& value) {
  std::string caption = rule.caption;
  if (value.empty()) return rule.required ? caption + "を入力してください。" : std::string();
  if (value.size() > rule.limit) {
    std::string limit = std::to_string(rule.limit);
    // The character counts follow from the byte limit: with 255, up to 255 half-width characters
    // or 127 full-width ones (255 / 2 rounded down).
    return caption + "が長すぎます（" + std::to_string(value.size()) + " バイト）。" + caption + "は " + limit +
           " バイトまで、半角の英数字なら " + limit + " 文字、全角文字なら " + std::to_string(rule.limit / 2) +
           " 文字までです。";
  }
  if (!rule.multiLine && value.find_first_of("\r\n") != std::string::npos)
    return caption + "には改行を入れられません。";
  // The store's end mark is refused in every field; kEndMark only in the multi-line memo.
  for (std::string_view mark : {kStoreEnd, kEndMark})
    if ((rule.multiLine || mark == kStoreEnd) && value.find(mark) != std::string::npos)
      return caption + "には「" + std::string(mark) + "」を入れられません。";
  return std::string();
}

std::string TypedFields(std::string_view params) {
  std::string text;
  // The folder fields come first, then the item fields in the order of their form.
  for (const TypedFieldRule& rule : {kFolderName, kNewFolderName}) AppendTypedField(text, params, rule);
  for (const TypedFieldRule& rule : kItemFields) AppendTypedField(text, params, rule);
  return text;
}
