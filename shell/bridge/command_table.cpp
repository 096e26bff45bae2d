#include "shell/bridge/command_table.hpp"

#include <algorithm>
#include <utility>

namespace corvane::shell::bridge {

std::string_view to_string(Runs runs) {
  return runs == Runs::main_thread ? "main_thread" : "task_pool";
}

std::string_view to_string(Origin origin) {
  return origin == Origin::own ? "own" : "built_in";
}

CommandTable::CommandTable(std::vector<CommandInfo> rows) : rows_(std::move(rows)) {
  std::ranges::stable_sort(rows_, {}, &CommandInfo::name);
}

const CommandInfo* CommandTable::find(std::string_view name) const {
  const auto it = std::ranges::lower_bound(rows_, name, {}, &CommandInfo::name);
  return it != rows_.end() && it->name == name ? &*it : nullptr;
}

std::vector<std::string_view> CommandTable::duplicates() const {
  std::vector<std::string_view> twice;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    if (rows_[i].name == rows_[i - 1].name && (twice.empty() || twice.back() != rows_[i].name)) {
      twice.push_back(rows_[i].name);
    }
  }
  return twice;
}

}  // namespace corvane::shell::bridge
