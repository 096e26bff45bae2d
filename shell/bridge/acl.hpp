// The capability of the main window's page, read from the command table: the program's own
// commands are always callable, built-in (framework and facility) commands only where the table
// grants them. Names outside the table are not the capability's business: they are unknown.
#pragma once

#include <string_view>

#include "shell/bridge/command_table.hpp"

namespace corvane::shell::bridge {

class Acl {
 public:
  explicit Acl(const CommandTable& table) : table_(table) {}

  bool allows(std::string_view command) const {
    const CommandInfo* info = table_.find(command);
    return info != nullptr && (info->origin == Origin::own || info->allowed);
  }

 private:
  const CommandTable& table_;
};

}  // namespace corvane::shell::bridge
