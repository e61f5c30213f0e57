// Pages that a command generates in place of the requested page: started
// with the requested page's head, then handed to the request in memory
// under the name "tmp" and sent from there; they never touch the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/core/page_head.h"
#include "server/core/request_info.h"

// The head of the requested page, as CopyPageHead gives it. False as well
// for a request path that leaves the portal folder: no file outside it
// goes into a page.
bool StartGeneratedPage(std::string& out, const RequestInfo& request,
                        size_t lineLimit = kPageLineLimit, bool reportMissing = true);

// The page name that links and forms of a generated page use to lead back
// to the requested page: its bare file name, which the browser resolves
// against the page's own address, so a page inside a folder is found again.
std::string ReturnPageName(const RequestInfo& request);

// Makes page the answer: kept in the request, with filePath set to "tmp".
// Always true; callers count a published page as a handled command.
bool PublishGeneratedPage(RequestInfo& request, std::string_view page);
