// The portal: custom tag table, stop flag and the modules.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/folder_listing.h"
#include "platform/tray.h"
#include "server/calendar/cale_system.h"
#include "server/calendar/week_system.h"
#include "server/core/data_paths.h"
#include "server/core/page_template.h"
#include "server/core/render_sink.h"
#include "server/core/request_info.h"
#include "server/http/site.h"
#include "server/memo/memo_system.h"
#include "server/pass/pass_system.h"
#include "server/search/search_system.h"
#include "server/todo/todo_system.h"

class Portal final : public Site, public TagBlocks {
 public:
  // Start-up work: data folders, tag texts from the settings file, the
  // modules' stored state.
  void Init(const std::string& settingsPath);

  int Dispatch(const std::string& params, RequestInfo& request) override;

  // True when the marker stands in the first bytes of the page; the page is
  // left at its start.
  bool HasCustomTags(platform::File& page) const override;
  // The same on a page held in memory.
  bool HasMarker(std::string_view page) const override;
  // Copies the page into sink with each recognised tag's block after it.
  void RenderPage(platform::File& page, const std::string& pagePath, RenderSink& sink) override;
  // The same on a page held in memory.
  void RenderPage(std::string_view page, const std::string& pagePath, RenderSink& sink) override;
  // Lowest slot from 1 to tagCount - 1 whose text equals tagText without
  // regard to case; -1 when none does.
  int FindTag(std::string_view tagText) const;
  // The block of the tag's slot, by the slot table.
  bool WriteTagBlock(std::string_view tagText, std::string& out, const std::string& pageName) override;

  bool TakeNoContent() override;
  bool TakeSessionCookie(std::string& cookie) override;
  bool QuitRequested() const override { return quitRequested != 0; }
  bool InSession(const RequestInfo& request, std::string_view session) override;
  bool SessionOpen(std::string_view session) override;
  int64_t RunTimers(int64_t nowMs) override;
  uint64_t TakeWaitingAnswer() override { return pass.TakeCopyNumber(); }
  int WaitingOutcome(uint64_t work) override { return pass.CopyOutcome(work); }

  void WriteEndSystemLink(std::string& out, const std::string& pageName);
  // The stop command: asks the user; on Yes raises quitRequested and
  // answers with the page that says Quintabelle has ended, on No with the
  // redirect to the page itself.
  int HandleEndSystem(RequestInfo& request);
  // The notification icon's stop: the same question, and on Yes the same
  // stop, asked on the server's thread between requests.
  void ConfirmStop();
  // Every diary day, ToDo entry and memo, for the search.
  void VisitSearchTexts(const search::TextVisitor& visit);
  // Reads the texts of listed hits again (the search keeps none).
  search::TextReader SearchTextReader();

  // The icon folder as a link from the page being rendered.
  std::string iconFolderLink;
  CustomTagTable tags;
  int tagCount = 0;
  int quitRequested = 0;
  // Shown while the server serves (PortalApp); RunTimers takes its stop.
  platform::TrayIcon tray;
  ToDoSystem todo;
  PassSystem pass;
  MemoSystem memo;
  CaleSystem cale;
  WeekSystem week;
  SearchSystem search;
  // The folders the search looks through: memos in the portal folder,
  // month files in the data folder; listed again only when they changed.
  platform::FolderListing memoFolder{"."};
  platform::FolderListing dataFolder{kDataFolder};
};
