// The command handler: looks a command up by its exact name in the command table, checks the
// capability, and runs the body either on the main thread (in arrival order) or on the task
// pool, as the table says, delivering exactly one reply on the main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/acl.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/bridge/invocation.hpp"
#include "shell/bridge/task_pool.hpp"

namespace corvane::shell::bridge {

// Hands a function to the main thread's event loop. Callable from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

// Reads its arguments first; answers through the responder (at most once).
using CommandBody = std::function<void(Invocation&, Responder)>;

// The usual body: answers at once with what it returns.
CommandBody answering(std::function<Reply(Invocation&)> body);

class Dispatcher {
 public:
  Dispatcher(const CommandTable& table, TaskPool& pool, PostToMain post_to_main)
      : table_(table), acl_(table), pool_(pool), post_to_main_(std::move(post_to_main)) {}

  // Gives the table's entry `name` its body. A name the table lacks is kept as a fault.
  void add(std::string_view name, CommandBody body);

  // What is wrong with the registrations: bodies for names the table lacks, entries the page
  // may call that have no body, names the table lists twice. Empty when all is well; start-up
  // refuses to run otherwise.
  std::vector<std::string> registration_faults() const;

  // Called on the main thread for each invocation, in arrival order.
  void dispatch(Invocation call, Responder respond);

 private:
  const CommandTable& table_;
  Acl acl_;
  TaskPool& pool_;
  PostToMain post_to_main_;
  std::map<std::string, CommandBody, std::less<>> bodies_;
  std::vector<std::string> strays_;  // bodies whose names the table lacks
};

}  // namespace corvane::shell::bridge
