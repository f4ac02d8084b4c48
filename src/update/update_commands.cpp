// app_check_update: asks the product web site for its update manifest. It
// never answers with an error; every failure is the quiet record.
#include "bridge/command_table.hpp"
#include "openers/opener.hpp"
#include "update/update_check.hpp"
#include "update/update_fetch.hpp"
#include "update/update_manifest.hpp"

namespace tv {

UpdateInfo check_for_update(const std::string& website, const FetchLimits& limits, const ProxyEnv& proxies,
                            FetchStop* stop) {
  const std::string current = TORVANE_VERSION;
  FetchResult got = fetch_text(website + "/update.json", limits, proxies);
  if (stop) *stop = got.stop;
  if (got.stop != FetchStop::none) return failed_update_info(current);
  auto manifest = parse_manifest(got.body);
  if (!manifest) return failed_update_info(current);
  // An address the opener would refuse is replaced by the download page.
  if (manifest->url && !is_openable_url(*manifest->url)) manifest->url.reset();
  return update_info_from(*manifest, current, website + "/index.html#download");
}

void register_update_commands(CommandTable& table, std::string website) {
  table.add("app_check_update", Mode::pooled, [website](Args&, AppState&) -> Result<Answer> {
    try {
      return Answer(update_info_json(check_for_update(website, FetchLimits{}, ProxyEnv::from_environment())));
    } catch (...) {
      return Answer(update_info_json(failed_update_info(TORVANE_VERSION)));
    }
  });
}

}  // namespace tv
