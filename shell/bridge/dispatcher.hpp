// The command handler: looks a command up by its exact name, checks the capability, and runs
// the body either on the main thread (in arrival order) or on the task pool, delivering
// exactly one reply on the main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/bridge/acl.hpp"
#include "shell/bridge/invocation.hpp"
#include "shell/bridge/task_pool.hpp"

namespace corvane::shell::bridge {

// Hands a function to the main thread's event loop. Callable from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

enum class Runs {
  main_thread,  // body runs inside request handling; it answers now, later, or never
  task_pool,    // body runs on a worker thread; its answer is carried back to the main thread
};

enum class Origin {
  own,       // the program's own commands: always callable from the main window
  built_in,  // framework and facility commands: only as far as the capability allows
};

struct Command {
  Runs runs = Runs::main_thread;
  Origin origin = Origin::own;
  // Reads its arguments first; answers through the responder (at most once).
  std::function<void(Invocation&, Responder)> body;
};

// A body that answers at once with what it returns.
std::function<void(Invocation&, Responder)> answering(std::function<Reply(Invocation&)> body);

// The usual commands: answering at once, on the main thread.
Command own_command(std::function<Reply(Invocation&)> body);
Command built_in_command(std::function<Reply(Invocation&)> body);

class Dispatcher {
 public:
  Dispatcher(Acl acl, TaskPool& pool, PostToMain post_to_main)
      : acl_(std::move(acl)), pool_(pool), post_to_main_(std::move(post_to_main)) {}

  void add(std::string name, Command command);
  bool knows(std::string_view name) const { return commands_.contains(name); }

  // Called on the main thread for each invocation, in arrival order.
  void dispatch(Invocation call, Responder respond);

 private:
  Acl acl_;
  TaskPool& pool_;
  PostToMain post_to_main_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace corvane::shell::bridge
