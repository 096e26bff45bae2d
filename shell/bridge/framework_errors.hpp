// The bridge's own failure texts, for calls that never reach a command body.
#pragma once

#include <string>
#include <string_view>

namespace corvane::shell::bridge {

inline std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

inline std::string not_allowed_by_acl(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

inline std::string invalid_args(std::string_view key, std::string_view command,
                                std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

inline std::string missing_required_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace corvane::shell::bridge
