// A real HTTPS server on 127.0.0.1 (tests/https_server.py) with a certificate from a CA made
// for this run, which only the tests' HTTPS options trust.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "web_update/tests/fixtures.hpp"

namespace corvane::app_update::testing {

class HttpsServer {
 public:
  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // https://127.0.0.1:<port>/<path>
  std::string url(std::string_view path) const;
  // Files served under /files/, /nolength/ and /short/.
  std::filesystem::path files() const { return dir_.path() / "files"; }
  std::string ca_file() const { return (dir_.path() / "ca.pem").string(); }
  int port() const { return port_; }

 private:
  web_update::testing::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace corvane::app_update::testing
