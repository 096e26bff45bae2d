// The capability of the main window's page: which built-in (framework and facility) commands
// it may call. The program's own commands are always callable from the main window and are not
// listed here.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace corvane::shell::bridge {

class Acl {
 public:
  explicit Acl(std::set<std::string, std::less<>> granted) : granted_(std::move(granted)) {}
  bool allows(std::string_view built_in_command) const {
    return granted_.contains(built_in_command);
  }

 private:
  std::set<std::string, std::less<>> granted_;
};

// The main window's capability: window control, open/save dialogs, scoped file access,
// the opener, path helpers, app information and events; nothing else.
Acl main_window_capability();

}  // namespace corvane::shell::bridge
