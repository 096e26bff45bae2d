// Native side of page channels: messages go to the page one by one, numbered per channel so
// the page hands them on in the order they were sent. Sending never waits for the page, and a
// page that has gone (closed or reloaded) simply drops what arrives for it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/bridge/args.hpp"

namespace corvane::shell::bridge {

class Channels {
 public:
  // Runs a script in the page; called from any thread, must not block (it posts to the main
  // thread, which evaluates the script if the page still exists).
  using Deliver = std::function<void(std::string script)>;

  explicit Channels(Deliver deliver) : deliver_(std::move(deliver)) {}

  // Thread-safe.
  void send(ChannelRef channel, const nlohmann::ordered_json& message);
  // The page's document changed: numbering starts afresh for channels it creates.
  void forget_all();

  // The script that delivers message number `seq` to channel `id`.
  static std::string delivery_script(std::uint64_t id, std::uint64_t seq,
                                     const nlohmann::ordered_json& message);

 private:
  Deliver deliver_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::uint64_t> next_seq_;
};

// Page events (event:listen / emit): each listener is a channel of the page.
class EventHub {
 public:
  explicit EventHub(Channels& channels) : channels_(channels) {}

  std::uint64_t listen(std::string event, ChannelRef handler);
  void unlisten(const std::string& event, std::uint64_t listener_id);
  // Sends {event, id, payload} to every listener of `event`. Thread-safe.
  void emit(const std::string& event, const nlohmann::ordered_json& payload);
  void forget_all();

 private:
  struct Listener {
    std::string event;
    ChannelRef channel;
  };
  Channels& channels_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace corvane::shell::bridge
