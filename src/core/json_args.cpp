#include "json_args.hpp"

#include <string>

namespace tv {

Result<Json> parse_argument_json(std::string_view text, int max_depth) {
  bool too_deep = false;
  // The callback sees every value start with its depth; below the limit the
  // parser drops what it would otherwise build, so nothing deep is ever made.
  Json::parser_callback_t limit = [&](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= max_depth) {
      too_deep = true;
      return false;
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
  if (too_deep) return fail("the arguments are nested more than " + std::to_string(max_depth) + " levels deep");
  if (value.is_discarded()) return fail("the arguments are not JSON");
  return value;
}

}  // namespace tv
