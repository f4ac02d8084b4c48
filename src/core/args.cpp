/*
 * Reads typed values out of one command call's JSON object, refusing a wrong type rather than
 * converting it. The strict readers get their value from lookup, which turns away raw calls and
 * missing keys, then test its type and wrap a failure with invalid, so the message names both key
 * and command. The optional readers check the object first, answer empty for a missing or null key
 * and leave the rest to the strict reader. The channel factory and event sink are attached after
 * construction; without them channels and events do nothing.
 */
#include "args.hpp"

#include <cmath>
#include <limits>

namespace tv {

namespace {

class NoEvents final : public EventSink {
 public:
  void emit(const std::string&, const Json&) override {}
};

std::string mismatch(const Json& value, const char* expected) {
  return "invalid type: " + describe_json(value) + ", expected " + expected;
}

// Reads an unsigned integer strictly: negative, fractional or too large
// values are errors, never wrapped or truncated.
Result<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, const char* name) {
  // The JSON library's parser stores non-negative integers as unsigned, so parsed arguments
  // normally take this branch. With the u32 limit, 4294967296 is refused as "invalid value:
  // integer `4294967296`, expected u32".
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > max) return fail("invalid value: integer `" + std::to_string(n) + "`, expected " + name);
    return n;
  }
  // A Json built in code from a signed int keeps the signed type even when it is not negative, so
  // 5 may arrive here; the sign test makes the cast lossless.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
    auto n = static_cast<std::uint64_t>(v.get<std::int64_t>());
    if (n > max) return fail("invalid value: integer `" + std::to_string(n) + "`, expected " + name);
    return n;
  }
  // Only negative integers are left here: the type is right but the value is not, hence "invalid
  // value" and not "invalid type".
  if (v.is_number_integer()) {
    return fail("invalid value: integer `" + std::to_string(v.get<std::int64_t>()) + "`, expected " + name);
  }
  // Floating-point numbers end here even when whole: 1.0 is refused just as 1.5 is.
  return fail(mismatch(v, name));
}

}  // namespace

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // dump() adds the quotes and escapes, so the text x is described as string "x".
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Args Args::named(std::string command, Json object) {
  Args a;
  a.command_ = std::move(command);
  // Anything but an object is dropped and object_ keeps its default empty object, so the find
  // calls in the readers always work on an object.
  if (object.is_object()) a.object_ = std::move(object);
  return a;
}

Args Args::raw(std::string command, SharedBytes body, Headers headers) {
  Args a;
  a.command_ = std::move(command);
  a.raw_ = true;
  a.body_ = std::move(body);
  a.headers_ = std::move(headers);
  return a;
}

std::optional<std::string> Args::header(const std::string& lower_name) const {
  // The match is exact, so a name passed with capitals misses a header stored in lower case.
  auto it = headers_.find(lower_name);
  if (it == headers_.end()) return std::nullopt;
  return it->second;
}

std::string Args::invalid(const std::string& key, const std::string& reason) const {
  return "invalid args `" + key + "` for command `" + command_ + "`: " + reason;
}

// On success the pointer leads into object_, so it must not outlive this Args. A key holding null
// counts as found; the strict readers then reject it by type.
Result<const Json*> Args::lookup(const std::string& key) const {
  if (raw_) {
    return fail(invalid(
        key, "command " + command_ + " expected a value for key " + key + " but the IPC call used a bytes payload"));
  }
  auto it = object_.find(key);
  if (it == object_.end()) return fail(invalid(key, "command " + command_ + " missing required key " + key));
  return &*it;
}

Result<std::string> Args::text(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  if (!v->is_string()) return fail(invalid(key, mismatch(*v, "a string")));
  return v->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(const std::string& key) const {
  // A raw call skips this shortcut and fails in lookup, so even an optional key is an error when
  // the body is bytes.
  if (!raw_) {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return std::optional<std::string>();
  }
  TV_TRY(auto s, text(key));
  return std::optional<std::string>(std::move(s));
}

Result<std::vector<std::string>> Args::texts(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  if (!v->is_array()) return fail(invalid(key, mismatch(*v, "a sequence")));
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    // One wrong item fails the whole list; the reason describes that item, not the list.
    if (!item.is_string()) return fail(invalid(key, mismatch(item, "a string")));
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<std::vector<std::vector<std::string>>> Args::text_lists(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  if (!v->is_array()) return fail(invalid(key, mismatch(*v, "a sequence")));
  std::vector<std::vector<std::string>> out;
  out.reserve(v->size());
  for (const auto& list : *v) {
    if (!list.is_array()) return fail(invalid(key, mismatch(list, "a sequence")));
    // The reference stays good while the inner loop runs, because out grows again only in the next
    // round.
    std::vector<std::string>& items = out.emplace_back();
    items.reserve(list.size());
    for (const auto& item : list) {
      if (!item.is_string()) return fail(invalid(key, mismatch(item, "a string")));
      items.push_back(item.get<std::string>());
    }
  }
  return out;
}

Result<std::uint32_t> Args::u32(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  auto n = read_unsigned(*v, std::numeric_limits<std::uint32_t>::max(), "u32");
  // read_unsigned knows neither key nor command, so its reason is put into the common sentence
  // here.
  if (!n) return fail(invalid(key, n.message()));
  return static_cast<std::uint32_t>(*n);
}

Result<std::uint64_t> Args::u64(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  auto n = read_unsigned(*v, std::numeric_limits<std::uint64_t>::max(), "u64");
  if (!n) return fail(invalid(key, n.message()));
  return *n;
}

Result<std::optional<std::uint64_t>> Args::optional_u64(const std::string& key) const {
  if (!raw_) {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return std::optional<std::uint64_t>();
  }
  TV_TRY(auto n, u64(key));
  return std::optional<std::uint64_t>(n);
}

Result<bool> Args::boolean(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  if (!v->is_boolean()) return fail(invalid(key, mismatch(*v, "a boolean")));
  return v->get<bool>();
}

Result<std::optional<bool>> Args::optional_boolean(const std::string& key) const {
  if (!raw_) {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return std::optional<bool>();
  }
  TV_TRY(bool b, boolean(key));
  return std::optional<bool>(b);
}

Result<Json> Args::value(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  return *v;
}

Result<Channel> Args::channel(const std::string& key) const {
  TV_TRY(const Json* v, lookup(key));
  // The argument must look like {"__channel": 7}; a value that is no object, or lacks that key,
  // leaves id null and is reported as a mismatch.
  const Json* id = nullptr;
  if (v->is_object()) {
    auto it = v->find("__channel");
    if (it != v->end()) id = &*it;
  }
  if (!id) return fail(invalid(key, mismatch(*v, "a channel")));
  auto n = read_unsigned(*id, std::numeric_limits<std::uint32_t>::max(), "a channel id");
  if (!n) return fail(invalid(key, n.message()));
  // The id is checked before this point, so a malformed one is an error even without a factory; a
  // good one then gives a Channel whose sends do nothing.
  if (!channels_) return Channel();
  return channels_(static_cast<std::uint32_t>(*n));
}

EventSink& Args::events() const {
  // One stateless sink serves every Args without events, so the returned reference stays valid in
  // that case; otherwise it lives only as long as the attached sink.
  static NoEvents none;
  return events_ ? *events_ : none;
}

std::shared_ptr<EventSink> Args::events_handle() const {
  if (events_) return events_;
  return std::make_shared<NoEvents>();
}

}  // namespace tv
