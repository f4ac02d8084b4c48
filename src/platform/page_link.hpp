// The way back into one page: channel messages and events are queued from any
// thread and delivered in order by one script evaluation per main-loop turn.
// The texts a channel sends in one turn travel together as raw bytes when
// there are many of them: a large text inside the script costs far more to
// build, send and parse than the same bytes handed over as a descriptor.
// The page takes them as one string and cuts it at the texts' lengths in
// UTF-16 code units, which the sending thread counts. Texts a sender
// gathered into one buffer stay in it on the way. A text the sender
// already wrote into a sealed memory file goes on in that file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge_types.hpp"
#include "core/channel.hpp"
#include "core/json.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tv::platform {

std::string to_js_json(const Json& value);

// The texts of one channel in one turn go as bytes from this many on.
inline constexpr std::size_t kHeldTextsFrom = 64 * 1024;

class PageLink : public std::enable_shared_from_this<PageLink> {
 public:
  explicit PageLink(WebKitWebView* view) : view_(view) {}

  void post_channel_message(std::uint32_t channel, std::uint32_t index, const std::string& json);
  void post_channel_text(std::uint32_t channel, std::uint32_t index, std::string text);
  // Texts one after another in `bytes`, `sizes` their lengths in bytes, the
  // first at `index`.
  void post_channel_texts(std::uint32_t channel, std::uint32_t index, std::string bytes,
                          std::vector<std::size_t> sizes);
  // A text already in a sealed memory file, valid UTF-8 of `units` UTF-16 code units.
  void post_channel_text_file(std::uint32_t channel, std::uint32_t index, FileSpan file, std::size_t units);
  void post_channel_end(std::uint32_t channel, std::uint32_t count);
  void post_event(const std::string& name, const std::string& json);
  // An event whose `delivered` learns, on the main thread, whether a
  // listener of the page that is loaded now received it.
  void post_event_confirmed(const std::string& name, const std::string& json, std::function<void(bool)> delivered);

  // Main thread only. Keeps bytes for the page to take once and answers
  // their token; without it every text rides inside the script.
  using BytesHolder = std::function<std::string(RawAnswer)>;
  void hold_bytes_with(BytesHolder hold) { hold_ = std::move(hold); }
  void detach();
  bool attached() const { return view_ != nullptr; }
  using ListenWatch = std::function<void(const std::string& event, bool listening)>;
  void watch_listening(ListenWatch watch) { watch_ = std::move(watch); }
  void set_listening(const std::string& event, bool listening);
  bool listens(const std::string& event) const { return listened_.count(event) != 0; }
  // A new page load starts: what the last page listened to is gone with it.
  void page_replaced();
  std::uint64_t page() const { return page_; }
  // The evaluation numbered `evaluation` has finished in the page.
  void evaluated(std::uint64_t evaluation);

 private:
  struct Statement {
    std::string script;
    std::function<void(bool)> delivered;   // empty unless confirmed
    std::optional<std::uint32_t> channel;  // set for a channel's messages and end marker
    std::uint32_t index = 0;
    std::optional<std::string> text;              // a text message, its script made at delivery
    std::size_t units = 0;                        // the text's length in UTF-16 code units
    std::optional<FileSpan> file = std::nullopt;  // a text message already in a sealed memory file
    // Set when `text` holds several texts one after another: their lengths
    // in bytes and in UTF-16 code units.
    std::vector<std::size_t> sizes = {};
    std::vector<std::size_t> each_units = {};
    std::size_t count() const { return sizes.empty() ? 1 : sizes.size(); }
  };
  void post(Statement statement);
  void flush();
  std::string batch_script(std::vector<Statement>& batch);

  WebKitWebView* view_;             // main thread only; null once the view is gone
  BytesHolder hold_;                // main thread only
  std::set<std::string> listened_;  // events the page listens to (main thread only)
  ListenWatch watch_;               // main thread only
  std::uint64_t page_ = 0;          // counts page loads (main thread only)
  std::uint64_t evaluations_ = 0;   // numbers the evaluations (main thread only)
  std::uint64_t in_flight_ = 0;     // the evaluation not yet finished, 0 for none (main thread only)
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
  void send_owned(Json&& message) override;
  void send_text_file(FileSpan file, std::size_t units) override;
  void send_texts(std::string bytes, std::vector<std::size_t> sizes) override;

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
