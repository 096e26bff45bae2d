#include "shell/bridge/dispatcher.hpp"

#include <memory>
#include <utility>

#include "shell/bridge/framework_errors.hpp"

namespace corvane::shell::bridge {

std::function<void(Invocation&, Responder)> answering(std::function<Reply(Invocation&)> body) {
  return [body = std::move(body)](Invocation& call, Responder respond) { respond(body(call)); };
}

Command own_command(std::function<Reply(Invocation&)> body) {
  return Command{Runs::main_thread, Origin::own, answering(std::move(body))};
}

Command built_in_command(std::function<Reply(Invocation&)> body) {
  return Command{Runs::main_thread, Origin::built_in, answering(std::move(body))};
}

void Dispatcher::add(std::string name, Command command) {
  commands_.insert_or_assign(std::move(name), std::move(command));
}

void Dispatcher::dispatch(Invocation call, Responder respond) {
  auto it = commands_.find(call.command);
  if (it == commands_.end()) {
    respond(std::unexpected(command_not_found(call.command)));
    return;
  }
  const Command& command = it->second;
  if (command.origin == Origin::built_in && !acl_.allows(call.command)) {
    respond(std::unexpected(not_allowed_by_acl(call.command)));
    return;
  }
  if (command.runs == Runs::main_thread) {
    command.body(call, std::move(respond));
    return;
  }
  // The worker answers through the main thread, where the platform can finish the request.
  auto shared_call = std::make_shared<Invocation>(std::move(call));
  pool_.submit([body = command.body, shared_call, respond = std::move(respond),
                post = post_to_main_]() mutable {
    body(*shared_call, [respond, post](Reply reply) {
      post([respond, reply = std::move(reply)]() mutable { respond(std::move(reply)); });
    });
  });
}

}  // namespace corvane::shell::bridge
