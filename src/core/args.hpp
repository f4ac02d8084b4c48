// The named arguments of one command call, and the strict readers that turn
// them into typed values or the bridge's "invalid args" sentence.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "channel.hpp"
#include "json.hpp"
#include "result.hpp"

namespace tv {

// Request headers, names in lower case.
using Headers = std::map<std::string, std::string>;

// Builds the channel named by the page's channel id, bound to the calling page.
using ChannelFactory = std::function<Channel(std::uint32_t id)>;

class Args {
 public:
  Args() = default;
  // A call with a JSON argument object (anything else than an object counts as
  // an empty one: keys are then missing).
  static Args named(std::string command, Json object);
  // A call whose body is raw bytes.
  static Args raw(std::string command, SharedBytes body, Headers headers);

  const std::string& command() const { return command_; }
  bool is_raw() const { return raw_; }
  const SharedBytes& body() const { return body_; }
  SharedBytes take_body() { return std::move(body_); }
  std::optional<std::string> header(const std::string& lower_name) const;

  Result<std::string> text(const std::string& key) const;
  Result<std::optional<std::string>> optional_text(const std::string& key) const;
  Result<std::vector<std::string>> texts(const std::string& key) const;
  // A list of text lists (many paths of segments, say).
  Result<std::vector<std::vector<std::string>>> text_lists(const std::string& key) const;
  Result<std::uint32_t> u32(const std::string& key) const;
  Result<std::uint64_t> u64(const std::string& key) const;
  Result<std::optional<std::uint64_t>> optional_u64(const std::string& key) const;
  Result<bool> boolean(const std::string& key) const;
  Result<std::optional<bool>> optional_boolean(const std::string& key) const;
  // Any JSON value that is present (for lists of records the body checks).
  Result<Json> value(const std::string& key) const;
  Result<Channel> channel(const std::string& key) const;

  // The sentence for a value of the wrong shape found while a body reads a
  // record out of value(): same frame as the readers' own errors.
  std::string invalid(const std::string& key, const std::string& reason) const;

  // The calling web view's print dialog (main thread only, so only for
  // commands that run at once); empty when the call came from no window.
  void set_print_view(std::function<Status()> print) { print_view_ = std::move(print); }
  const std::function<Status()>& print_view() const { return print_view_; }

  void set_channel_factory(ChannelFactory factory) { channels_ = std::move(factory); }
  void set_events(std::shared_ptr<EventSink> events) { events_ = std::move(events); }
  // Never null: without a page the events go nowhere.
  EventSink& events() const;
  std::shared_ptr<EventSink> events_handle() const;

 private:
  Result<const Json*> lookup(const std::string& key) const;

  std::string command_;
  Json object_ = Json::object();
  bool raw_ = false;
  SharedBytes body_;
  Headers headers_;
  ChannelFactory channels_;
  std::shared_ptr<EventSink> events_;
  std::function<Status()> print_view_;
};

// Describes a JSON value's kind the way the readers' mismatch reasons do:
// "string \"x\"", "integer `-1`", "floating point `1.5`", "boolean `true`",
// "null", "sequence", "map".
std::string describe_json(const Json& value);

}  // namespace tv
