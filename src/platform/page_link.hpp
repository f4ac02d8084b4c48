// The way back into one page: channel messages and events are queued from any
// thread and delivered in order by one script evaluation per main-loop turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/json.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tv::platform {

std::string to_js_json(const Json& value);

class PageLink : public std::enable_shared_from_this<PageLink> {
 public:
  explicit PageLink(WebKitWebView* view) : view_(view) {}

  void post_channel_message(std::uint32_t channel, std::uint32_t index, const std::string& json);
  void post_channel_end(std::uint32_t channel, std::uint32_t count);
  void post_event(const std::string& name, const std::string& json);
  // An event whose `delivered` learns, on the main thread, whether a
  // listener of the page that is loaded now received it.
  void post_event_confirmed(const std::string& name, const std::string& json, std::function<void(bool)> delivered);

  // Main thread only.
  void detach();
  bool attached() const { return view_ != nullptr; }
  using ListenWatch = std::function<void(const std::string& event, bool listening)>;
  void watch_listening(ListenWatch watch) { watch_ = std::move(watch); }
  void set_listening(const std::string& event, bool listening);
  bool listens(const std::string& event) const { return listened_.count(event) != 0; }
  // A new page load starts: what the last page listened to is gone with it.
  void page_replaced();
  std::uint64_t page() const { return page_; }

 private:
  struct Statement {
    std::string script;
    std::function<void(bool)> delivered;  // empty unless confirmed
  };
  void post(Statement statement);
  void flush();

  WebKitWebView* view_;  // main thread only; null once the view is gone
  std::set<std::string> listened_;  // events the page listens to (main thread only)
  ListenWatch watch_;                // main thread only
  std::uint64_t page_ = 0;           // counts page loads (main thread only)
  std::mutex mutex_;
  std::vector<Statement> outbox_;
  bool scheduled_ = false;
};

// A channel the page passed to a command; its end marker goes when the last
// holder lets it go.
class PageChannel final : public ChannelSink {
 public:
  PageChannel(std::weak_ptr<PageLink> link, std::uint32_t id) : link_(std::move(link)), id_(id) {}
  ~PageChannel() override;
  void send(const Json& message) override;

 private:
  std::weak_ptr<PageLink> link_;
  std::uint32_t id_;
  std::atomic<std::uint32_t> count_{0};
};

// Events to every page that is still there.
class PageEvents final : public EventSink {
 public:
  void add(const std::shared_ptr<PageLink>& link);
  void emit(const std::string& name, const Json& payload) override;

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<PageLink>> links_;
};

}  // namespace tv::platform
