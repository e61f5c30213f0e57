// Hands a request to the module named by its parameter "system".
#include <string_view>

#include "server/core/params.h"
#include "server/portal/portal.h"

namespace {

using ModuleEntry = int (*)(Portal& portal, const std::string& params, RequestInfo& request);

// The ToDo module writes its store itself: a failed write fails the command.
int ToDo(Portal& p, const std::string& params, RequestInfo& request) { return p.todo.HandleRequest(params, request) != 0; }
int Memo(Portal& p, const std::string& params, RequestInfo& request) { return p.memo.HandleRequest(params, request) != 0; }
int Cale(Portal& p, const std::string& params, RequestInfo& request) { return p.cale.HandleRequest(params, request) != 0; }
int Week(Portal& p, const std::string& params, RequestInfo& request) { return p.week.HandleRequest(params, request) != 0; }
// Comparing with 0 turns any non-zero result of the module into 1.
int Pass(Portal& p, const std::string& params, RequestInfo& request) { return p.pass.HandleRequest(params, request) != 0; }
int Search(Portal& p, const std::string& params, RequestInfo& request) {
  // Search gets a visitor that walks the portal's texts, with the portal captured by reference,
  // and a reader for them.
  return p.search.HandleRequest(
      params, request, [&p](const search::TextVisitor& visit) { p.VisitSearchTexts(visit); },
      p.SearchTextReader());
}
int EndSystem(Portal& p, const std::string&, RequestInfo& request) { return p.HandleEndSystem(request); }

struct Module {
  std::string_view name;
  ModuleEntry entry;
};

constexpr Module kModules[] = {
    {"ToDo", ToDo}, {"Memo", Memo}, {"Cale", Cale},
    {"Week", Week}, {"Pass", Pass}, {"Search", Search}, {"ENDSYSTEM", EndSystem},
};

// Room for the longest module name, ENDSYSTEM, at 9 characters.
constexpr size_t kSystemCapacity = 12;

}  // namespace

int Portal::Dispatch(const std::string& params, RequestInfo& request) {
  std::string system = GetParam(params, "system", 7, kSystemCapacity);
  // No system parameter means no module handles the request and the answer is 0.
  if (system.empty()) return 0;
  for (const Module& module : kModules)
    if (module.name == system) return module.entry(*this, params, request);
  return 0;
}
