#include "shell/bridge/dispatcher.hpp"

#include <memory>
#include <utility>

#include "shell/bridge/framework_errors.hpp"

namespace corvane::shell::bridge {

CommandBody answering(std::function<Reply(Invocation&)> body) {
  return [body = std::move(body)](Invocation& call, Responder respond) { respond(body(call)); };
}

void Dispatcher::add(std::string_view name, CommandBody body) {
  if (table_.find(name) == nullptr) {
    strays_.emplace_back(name);
    return;
  }
  bodies_.insert_or_assign(std::string(name), std::move(body));
}

std::vector<std::string> Dispatcher::registration_faults() const {
  std::vector<std::string> faults;
  for (const std::string& name : strays_) {
    faults.push_back("command " + name + " has a body but no entry in the command table");
  }
  for (const CommandInfo& info : table_.rows()) {
    if (acl_.allows(info.name) && !bodies_.contains(info.name)) {
      faults.push_back("command " + std::string(info.name) + " is in the table without a body");
    }
  }
  for (std::string_view name : table_.duplicates()) {
    faults.push_back("command " + std::string(name) + " is in the command table twice");
  }
  return faults;
}

void Dispatcher::dispatch(Invocation call, Responder respond) {
  const CommandInfo* info = table_.find(call.command);
  if (info == nullptr) {
    respond(std::unexpected(command_not_found(call.command)));
    return;
  }
  if (!acl_.allows(call.command)) {
    respond(std::unexpected(not_allowed_by_acl(call.command)));
    return;
  }
  const auto body = bodies_.find(call.command);
  if (body == bodies_.end()) {  // only when start-up skipped registration_faults()
    respond(std::unexpected(command_not_found(call.command)));
    return;
  }
  if (info->runs == Runs::main_thread) {
    body->second(call, std::move(respond));
    return;
  }
  // The worker answers through the main thread, where the platform can finish the request.
  auto shared_call = std::make_shared<Invocation>(std::move(call));
  pool_.submit([body = body->second, shared_call, respond = std::move(respond),
                post = post_to_main_]() mutable {
    body(*shared_call, [respond, post](Reply reply) {
      post([respond, reply = std::move(reply)]() mutable { respond(std::move(reply)); });
    });
  });
}

}  // namespace corvane::shell::bridge
