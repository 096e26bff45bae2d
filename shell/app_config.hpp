// The application configuration, fixed at build time. Nothing here is read from disk.
#pragma once

#include <string>
#include <vector>

namespace corvane::shell {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string document;  // path at the root of the page origin
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool decorations = true;
  bool resizable = true;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  std::string updater_public_key;  // base64 of a minisign public-key file; empty = none
  bool updater_require_signed_version = true;
  // A CA bundle that replaces the system store for update downloads; empty (the system store)
  // in every build but the end-to-end test build.
  std::string updater_ca_file;
};

AppConfig build_app_config();

}  // namespace corvane::shell
