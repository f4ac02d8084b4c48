// What a command body may send back to the page while it runs: messages on a
// channel that the page passed as an argument, and events to every page.
// The platform layer implements the sinks; bodies only see these handles.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "json.hpp"

namespace tv {

class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // Queues one message; returns at once; safe from any thread. Messages of
  // one sink reach the page in the order they were sent. The sink's
  // destructor sends the end marker.
  virtual void send(const Json& message) = 0;
  // The same for a message the sender gives up, so that a large one is not copied.
  virtual void send_owned(Json&& message) { send(message); }
};

class Channel {
 public:
  Channel() = default;
  explicit Channel(std::shared_ptr<ChannelSink> sink) : sink_(std::move(sink)) {}
  void send(const Json& message) const {
    if (sink_) sink_->send(message);
  }
  void send(Json&& message) const {
    if (sink_) sink_->send_owned(std::move(message));
  }
  bool valid() const { return sink_ != nullptr; }

 private:
  std::shared_ptr<ChannelSink> sink_;
};

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivers the event to every page; returns at once; safe from any thread.
  virtual void emit(const std::string& name, const Json& payload) = 0;
};

}  // namespace tv
