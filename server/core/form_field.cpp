/*
 * Finds form fields only where a name starts a field: FieldNameAt scans each occurrence,
 * ValueStart steps past the name and "=", and FormField and LastFormField cut the value from
 * there.
 */
#include "server/core/form_field.h"

size_t FieldNameAt(std::string_view params, std::string_view name) {
  // In "a=xname=1&name=2" the first "name" follows 'x' and is skipped; the search goes on from at
  // + 1 and returns 10.
  for (size_t at = params.find(name); at != std::string_view::npos; at = params.find(name, at + 1)) {
    bool startsField = at == 0 || params[at - 1] == '&' || params[at - 1] == '?';
    size_t equals = at + name.size();
    // The bound check keeps a name at the very end of params from being read past it.
    if (startsField && equals < params.size() && params[equals] == '=') return at;
  }
  return std::string_view::npos;
}

namespace {

// Where the value of the field begins, or npos.
size_t ValueStart(std::string_view params, std::string_view name) {
  size_t at = FieldNameAt(params, name);
  return at == std::string_view::npos ? at : at + name.size() + 1;
}

}  // namespace

std::optional<std::string_view> FormField(std::string_view params, std::string_view name) {
  size_t start = ValueStart(params, name);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = params.substr(start);
  // With no '&' behind, find gives npos and the value runs to the end.
  return rest.substr(0, rest.find('&'));
}

std::optional<std::string_view> LastFormField(std::string_view params, std::string_view name) {
  size_t start = ValueStart(params, name);
  if (start == std::string_view::npos) return std::nullopt;
  return params.substr(start);
}
