// Prints the program's command table as JSON, sorted by name, so that other layers (the page's
// list of commands) can be checked against it:
//   [{"name": "...", "runs": "main_thread" | "task_pool", "origin": "own" | "built_in",
//     "allowed": true | false}, ...]
#include <iostream>
#include <nlohmann/json.hpp>

#include "shell/commands/command_table.hpp"

int main() {
  namespace bridge = corvane::shell::bridge;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const bridge::CommandInfo& c : corvane::shell::command_table().rows()) {
    rows.push_back({{"name", c.name},
                    {"runs", bridge::to_string(c.runs)},
                    {"origin", bridge::to_string(c.origin)},
                    {"allowed", c.allowed}});
  }
  std::cout << rows.dump(2) << '\n';
  return 0;
}
