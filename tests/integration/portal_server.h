// A test fixture: a temporary portal with the standard settings and a
// running server on a free port.
#pragma once

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace qbtest {

class PortalServerTest : public ::testing::Test {
 protected:
  void StartServer(const ServerOptions& options = {}) {
    port = FreePort();
    portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
    ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  }
  std::string GetPage(const std::string& target, const std::string& headers = "") {
    return Get(port, target, headers);
  }
  std::string HostHeader() const { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }
  // The whole redirect to a page of the portal that a handled form or
  // command gets.
  std::string Redirect(const std::string& page = "index.html") const {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/" + page +
           "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n";
  }
  // POSTs body to path; extraHeaders (each line ending in CR LF) go before
  // the Content-Length.
  std::string PostTo(const std::string& path, const std::string& body, const std::string& extraHeaders = "") {
    return Exchange(port, "POST " + path + " HTTP/1.1\r\n" + HostHeader() + extraHeaders +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  TempFolder portal;
  ServerProcess server;
  int port = 0;
};

}  // namespace qbtest
