/*
 * Turns the body of an update answer into a Manifest, compares its version with the running one
 * and builds the record that is sent out as JSON. parse_manifest goes over the body twice: through
 * StrictSax only to refuse it, then into a document whose fields are checked by type.
 * update_info_from picks version, link and notes from the Manifest and asks is_newer_version,
 * which compares the number lists made by version_numbers. No state is kept between calls.
 */
#include "update/update_manifest.hpp"

#include <limits>
#include <set>

namespace tv {
namespace {

// Refuses a key that appears twice in one object, at any depth.
class StrictSax : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return true;
  }
  // A key already in the innermost object's set makes insert report false, and a false return ends
  // the parse. Nested and sibling objects have sets of their own, so they may reuse a name.
  bool key(string_t& k) override { return keys_.back().insert(k).second; }
  bool end_object() override {
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::vector<std::set<std::string>> keys_;
};

// The outer optional is empty for a wrong type, the inner one for a missing key or null. So a
// number makes the caller refuse the manifest, while null merely leaves the field unset.
std::optional<std::optional<std::string>> text_or_null(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::nullopt;
  return std::optional<std::string>{it->get<std::string>()};
}

std::string trimmed(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::optional<Manifest> parse_manifest(std::string_view body) {
  if (body.size() > kManifestMaxBytes) return std::nullopt;
  StrictSax sax;
  if (!Json::sax_parse(body.begin(), body.end(), &sax, nlohmann::detail::input_format_t::json, true))
    return std::nullopt;
  // This pass alone would not do: building a document silently keeps one value of a repeated key.
  Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  Manifest m;
  auto version = text_or_null(doc, "version");
  auto latest = text_or_null(doc, "latest");
  auto url = text_or_null(doc, "url");
  if (!version || !latest || !url) return std::nullopt;
  m.version = *version;
  m.latest = *latest;
  m.url = *url;
  if (auto it = doc.find("notes"); it != doc.end() && !it->is_null()) {
    if (it->is_string()) {
      m.notes.push_back(it->get<std::string>());
    } else if (it->is_array()) {
      m.notes_is_list = true;
      for (const auto& entry : *it) {
        if (!entry.is_string()) return std::nullopt;
        m.notes.push_back(entry.get<std::string>());
      }
    } else {
      return std::nullopt;
    }
  }
  return m;
}

std::vector<std::uint64_t> version_numbers(std::string_view text) {
  std::string t = trimmed(text);
  // A view into `t`, which has to stay alive until the loop is done.
  std::string_view s = t;
  while (!s.empty() && s.front() == 'v') s.remove_prefix(1);
  std::vector<std::uint64_t> out;
  for (;;) {
    auto dot = s.find('.');
    std::string_view part = s.substr(0, dot);
    std::uint64_t n = 0;
    bool overflow = false;
    for (char c : part) {
      if (c < '0' || c > '9') break;
      auto digit = static_cast<std::uint64_t>(c - '0');
      // Tested before multiplying, so n * 10 + digit cannot wrap.
      if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        overflow = true;
        break;
      }
      n = n * 10 + digit;
    }
    // Every part adds an entry, even an empty one: "1..x3" gives {1, 0, 0} and an empty text gives
    // {0}.
    out.push_back(overflow ? 0 : n);
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return out;
}

bool is_newer_version(std::string_view latest, std::string_view current) {
  auto a = version_numbers(latest);
  // Text without any number, such as "unknown", becomes {0} and must not be offered as an update.
  bool any = false;
  for (auto n : a) any = any || n != 0;
  if (!any) return false;
  auto b = version_numbers(current);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  // All shared places are equal here, so "1.2.0" counts as newer than "1.2".
  return a.size() > b.size();
}

UpdateInfo update_info_from(const Manifest& m, const std::string& current, const std::string& download_page) {
  UpdateInfo info;
  info.current = current;
  // `latest` wins over `version` even when it is an empty string; an empty link, however, falls
  // back to the download page.
  info.latest = m.latest ? *m.latest : m.version ? *m.version : std::string();
  info.newer = is_newer_version(info.latest, current);
  info.url = m.url && !m.url->empty() ? *m.url : download_page;
  if (m.notes_is_list) {
    std::size_t kept = 0;
    for (const auto& entry : m.notes) {
      std::string line = trimmed(entry);
      if (line.empty()) continue;
      // Blank entries are skipped before this test, so the limit is 12 lines with text in them.
      if (kept == 12) break;
      if (kept++) info.notes += '\n';
      info.notes += line;
    }
  } else if (!m.notes.empty()) {
    info.notes = trimmed(m.notes.front());
  }
  return info;
}

UpdateInfo failed_update_info(const std::string& current) {
  UpdateInfo info;
  info.current = current;
  return info;
}

Json update_info_json(const UpdateInfo& info) {
  Json out = Json::object();
  out["current"] = info.current;
  out["latest"] = info.latest;
  out["newer"] = info.newer;
  out["url"] = info.url;
  out["notes"] = info.notes;
  return out;
}

}  // namespace tv
