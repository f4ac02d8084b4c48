// What a command body may send back to the page while it runs: messages on a
// channel that the page passed as an argument, and events to every page.
// The platform layer implements the sinks; bodies only see these handles.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bytes.hpp"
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
  // A text message the sender wrote into a sealed memory file: valid UTF-8
  // of `units` UTF-16 code units. A sink that can hand the file on does, so
  // a large text is neither copied nor checked again; this one reads it.
  virtual void send_text_file(FileSpan file, std::size_t units) {
    (void)units;
    Bytes bytes = file.read();
    send_owned(Json(std::string(bytes.begin(), bytes.end())));
  }
  // Text messages the sender gathered one after another in `bytes`, each
  // valid UTF-8, `sizes` their lengths in bytes: the same as sending each in
  // turn, in one call. A sink that can take them together does; this one
  // sends them one by one.
  virtual void send_texts(std::string bytes, std::vector<std::size_t> sizes) {
    std::size_t at = 0;
    for (std::size_t size : sizes) {
      send_owned(Json(bytes.substr(at, size)));
      at += size;
    }
  }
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
  void send_text_file(FileSpan file, std::size_t units) const {
    if (sink_) sink_->send_text_file(std::move(file), units);
  }
  void send_texts(std::string bytes, std::vector<std::size_t> sizes) const {
    if (sink_) sink_->send_texts(std::move(bytes), std::move(sizes));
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
