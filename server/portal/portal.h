// The portal: custom tag table, stop flag and the five modules.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "server/calendar/cale_system.h"
#include "server/calendar/week_system.h"
#include "server/core/render_sink.h"
#include "server/core/request_info.h"
#include "server/memo/memo_system.h"
#include "server/pass/pass_system.h"
#include "server/todo/todo_system.h"

// Tag texts by slot; slot 0 is the marker. Slots past the 15 read from
// the settings stay empty.
using CustomTagTable = std::array<std::string, 30>;

class Portal {
 public:
  // Start-up work: data folders, tag texts from the settings file, the
  // modules' stored state.
  void Init(const std::string& settingsPath);

  int Dispatch(const std::string& params, RequestInfo& request);

  // True when the marker stands in the first bytes of the page; the page is
  // left at its start.
  bool HasCustomTags(platform::File& page) const;
  // The same on a page held in memory.
  bool HasMarker(std::string_view page) const;
  // Copies the page into sink with each recognised tag's block after it.
  void RenderPage(platform::File& page, const std::string& pageName, RenderSink& sink);
  // The same on a page held in memory.
  void RenderPage(std::string_view page, const std::string& pageName, RenderSink& sink);
  // Lowest slot from 1 to tagCount - 1 whose text equals tagText without
  // regard to case; -1 when none does.
  int FindTag(std::string_view tagText) const;

  void WriteEndSystemLink(std::string& out, const std::string& pageName);
  // The stop command: asks the user and raises quitRequested on Yes.
  int HandleEndSystem();

  CustomTagTable tags;
  int tagCount = 0;
  int quitRequested = 0;
  ToDoSystem todo;
  PassSystem pass;
  MemoSystem memo;
  CaleSystem cale;
  WeekSystem week;
};
