// What the platform hands to the application for one call from the page, and
// how the application answers. No GTK here: the application side includes it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "core/args.hpp"
#include "core/bytes.hpp"
#include "core/channel.hpp"

namespace tv::platform {

struct Call {
  std::string command;
  bool raw = false;  // body is the raw payload, not a JSON argument object
  SharedBytes body;
  Headers headers;
  ChannelFactory channels;
  std::shared_ptr<EventSink> events;
  // Opens the print dialog of the web view that sent the call; main thread
  // only. Empty when the call did not come from a window's web view.
  std::function<Status()> print_view;
};

// The bytes of a raw answer: held in memory, or a piece of an open file
// that the page's side reads itself.
using RawAnswer = std::variant<Bytes, FileSpan>;

struct Reply {
  enum class Kind { json, bytes, error, refused };
  Kind kind = Kind::json;
  std::string data;                      // JSON text or the error sentence
  std::shared_ptr<const RawAnswer> raw;  // the bytes of a bytes answer

  static Reply json(std::string text) { return {Kind::json, std::move(text), nullptr}; }
  static Reply bytes(RawAnswer raw) { return {Kind::bytes, {}, std::make_shared<const RawAnswer>(std::move(raw))}; }
  static Reply error(std::string sentence) { return {Kind::error, std::move(sentence), nullptr}; }
  // The request itself is not allowed (no key, another origin).
  static Reply refused(std::string sentence) { return {Kind::refused, std::move(sentence), nullptr}; }
};

// Answers one call; may be called from any thread, exactly once.
using Responder = std::function<void(Reply)>;
// Handles a call; answers false when the name is not a command of its table.
using CallHandler = std::function<bool(Call&&, Responder)>;

struct AssetEntry {
  const char* path;
  unsigned long offset;
  unsigned long size;      // stored (compressed) size
  unsigned long raw_size;  // size after decompression
  const char* content_type;
};

struct AssetTable {
  const unsigned char* blob = nullptr;
  const AssetEntry* entries = nullptr;
  unsigned long count = 0;
};

struct AppConfig {
  std::string product_name;  // window title
  std::string identifier;    // names the single-instance service
  std::string content_security_policy;
  std::set<std::string> window_operations;  // "plugin:group|command" the page may call
  AssetTable assets;
  std::string start_page = "index.html";
};

}  // namespace tv::platform
