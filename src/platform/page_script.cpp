/*
 * Fills the placeholders of the built-in script with this run's key, the shared constants and the
 * storage problem, each written as JSON text.
 */
#include "page_script.hpp"

#include "byte_channel.hpp"
#include "page_link.hpp"

namespace tv {
// The transport script's text (page_script.js, built in).
const char* page_script_source();
}  // namespace tv

namespace tv::platform {

namespace {

// Changes the first occurrence only; without one the text stays as it is.
void replace(std::string& text, const std::string& what, const std::string& with) {
  auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

std::string page_script(const std::string& run_key, const std::string& storage_problem) {
  std::string s = page_script_source();
  replace(s, "__KEY__", to_js_json(Json(run_key)));
  replace(s, "__BASE__", to_js_json(Json(kCommandBase)));
  replace(s, "__HEADER__", to_js_json(Json(kKeyHeader)));
  replace(s, "__HELD__", to_js_json(Json(kHeldBytesType)));
  replace(s, "__BODY__", to_js_json(Json(kBodyTokenHeader)));
  // Last, so that no later replacement searches inside this free text.
  replace(s, "__STORAGE__", to_js_json(Json(storage_problem)));
  return s;
}

}  // namespace tv::platform
