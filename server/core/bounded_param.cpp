#include "server/core/bounded_param.h"

#include "server/core/params.h"

bool ReadBoundedParam(std::string_view text, std::string_view name, size_t skip, size_t limit,
                      std::string& value) {
  // One byte more than the limit is enough to tell a long value.
  value = GetParam(text, name, skip, limit + 2);
  if (value.size() <= limit) return true;
  value.clear();
  return false;
}
