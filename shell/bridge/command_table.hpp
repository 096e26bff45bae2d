// The one table of every command the bridge knows: its name, the thread its body runs on, where
// it comes from and whether the main window's capability lets the page call it. The dispatcher
// and the ACL both read it; it needs no window or running application, so tests and the
// table dump read it too.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace corvane::shell::bridge {

enum class Runs {
  main_thread,  // body runs inside request handling; it answers now, later, or never
  task_pool,    // body runs on a worker thread; its answer is carried back to the main thread
};

enum class Origin {
  own,       // the program's own commands: always callable from the main window
  built_in,  // framework and facility commands: only as far as the capability allows
};

struct CommandInfo {
  std::string_view name;
  Runs runs = Runs::main_thread;
  Origin origin = Origin::own;
  bool allowed = true;  // the main window's capability lets the page call it

  static constexpr CommandInfo own(std::string_view name, Runs runs = Runs::main_thread) {
    return {name, runs, Origin::own, true};
  }
  // A built-in command inside the capability.
  static constexpr CommandInfo granted(std::string_view name) {
    return {name, Runs::main_thread, Origin::built_in, true};
  }
  // A built-in command the framework knows but the capability refuses: it needs no body.
  static constexpr CommandInfo refused(std::string_view name) {
    return {name, Runs::main_thread, Origin::built_in, false};
  }
};

std::string_view to_string(Runs runs);
std::string_view to_string(Origin origin);

class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandInfo> rows);

  // The entry with exactly this name (case-sensitive), or nullptr.
  const CommandInfo* find(std::string_view name) const;
  // Sorted by name.
  std::span<const CommandInfo> rows() const { return rows_; }
  // Names that occur in more than one row.
  std::vector<std::string_view> duplicates() const;

 private:
  std::vector<CommandInfo> rows_;
};

}  // namespace corvane::shell::bridge
