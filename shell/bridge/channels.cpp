#include "shell/bridge/channels.hpp"

#include <vector>

namespace corvane::shell::bridge {

std::string Channels::delivery_script(std::uint64_t id, std::uint64_t seq,
                                      const nlohmann::ordered_json& message) {
  // ASCII-only JSON is valid script text whatever the message holds.
  return "window.__CORVANE__&&window.__CORVANE__.__deliver(" + std::to_string(id) + "," +
         std::to_string(seq) + "," +
         message.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + ");";
}

void Channels::send(ChannelRef channel, const nlohmann::ordered_json& message) {
  std::string script;
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t seq = next_seq_[channel.id]++;
    script = delivery_script(channel.id, seq, message);
    // Handing over under the lock keeps the posting order equal to the numbering.
    deliver_(std::move(script));
  }
}

void Channels::forget_all() {
  std::lock_guard lock(mutex_);
  next_seq_.clear();
}

std::uint64_t EventHub::listen(std::string event, ChannelRef handler) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  listeners_.emplace(id, Listener{std::move(event), handler});
  return id;
}

void EventHub::unlisten(const std::string& event, std::uint64_t listener_id) {
  std::lock_guard lock(mutex_);
  auto it = listeners_.find(listener_id);
  if (it != listeners_.end() && it->second.event == event) listeners_.erase(it);
}

void EventHub::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  std::vector<std::pair<std::uint64_t, ChannelRef>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, l] : listeners_) {
      if (l.event == event) targets.emplace_back(id, l.channel);
    }
  }
  for (const auto& [id, channel] : targets) {
    channels_.send(channel, {{"event", event}, {"id", id}, {"payload", payload}});
  }
}

void EventHub::forget_all() {
  std::lock_guard lock(mutex_);
  listeners_.clear();
}

}  // namespace corvane::shell::bridge
