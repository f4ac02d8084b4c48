#include "json_args.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tv {

namespace {

// Builds the value from the parser's events. The library's own builder finds
// each new key of an object by walking the keys before it (the ordered map
// keeps no index), so an object of n keys took n*n/2 comparisons: 60,000 keys
// were seconds. Here a large object keeps a hash index of its keys while it is
// built, so every key costs the same. A repeated key keeps its first place and
// takes the last value, as the library's parse does.
class LinearBuilder {
 public:
  explicit LinearBuilder(int max_depth) : max_depth_(max_depth) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
  bool string(Json::string_t& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Json::string_t& k) {
    Frame& frame = frames_.back();
    auto& items = static_cast<Json::object_t::Container&>(*frame.value->get_ptr<Json::object_t*>());
    if (frame.index.empty() && items.size() >= kIndexFrom) {
      for (std::size_t i = 0; i < items.size(); ++i) frame.index.emplace(items[i].first, i);
    }
    std::size_t at = items.size();
    if (!frame.index.empty()) {
      auto [it, added] = frame.index.emplace(k, items.size());
      at = it->second;
      if (added) items.emplace_back(std::move(k), Json());
    } else {
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].first == k) {
          at = i;
          break;
        }
      }
      if (at == items.size()) items.emplace_back(std::move(k), Json());
    }
    frame.slot = &items[at].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    failed_ = true;
    return false;
  }

  bool too_deep() const { return too_deep_; }
  bool failed() const { return failed_; }
  Json take() { return std::move(root_); }

 private:
  static constexpr std::size_t kIndexFrom = 16;  // below this a walk is cheaper than hashing
  struct Frame {
    Json* value;
    Json* slot = nullptr;  // an object's place for the value after its key
    std::unordered_map<std::string, std::size_t> index;
  };

  // Where the next value goes: the root, the end of an array or an object's slot.
  Json* place(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = frames_.back();
    if (frame.value->is_array()) {
      auto& items = *frame.value->get_ptr<Json::array_t*>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *frame.slot = std::move(value);
    return frame.slot;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json empty) {
    if (static_cast<int>(frames_.size()) >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    // A child is only filled while its parent waits, so the parent's items
    // never move while a pointer into them is held.
    frames_.push_back(Frame{place(std::move(empty)), nullptr, {}});
    return true;
  }
  bool close() {
    frames_.pop_back();
    return true;
  }

  int max_depth_;
  Json root_;
  std::vector<Frame> frames_;
  bool too_deep_ = false;
  bool failed_ = false;
};

}  // namespace

std::string argument_size_sentence(std::size_t max_bytes) {
  return "the arguments are larger than the " + std::to_string(max_bytes / (1024 * 1024)) +
         " MiB a command may be sent";
}

Result<Json> parse_argument_json(std::string_view text, int max_depth, std::size_t max_bytes) {
  if (text.size() > max_bytes) return fail(argument_size_sentence(max_bytes));
  LinearBuilder builder(max_depth);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                            /*strict=*/true);
  if (builder.too_deep())
    return fail("the arguments are nested more than " + std::to_string(max_depth) + " levels deep");
  if (!ok || builder.failed()) return fail("the arguments are not JSON");
  return builder.take();
}

}  // namespace tv
