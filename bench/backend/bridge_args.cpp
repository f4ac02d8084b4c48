// The bridge's argument parse beside the JSON library's own parses of the
// same text, in one run: an object of 10,000 / 60,000 / 100,000 keys (and
// one 64 MiB text value) through parse_argument_json, through the library's
// ordered parse it replaced (each new key compared with every earlier one,
// so run only up to 30,000 keys) and through the library's sorted-map parse (a
// linear floor that keeps no order). Prints milliseconds and the ratios;
// asserts nothing. Built and run by bench/backend/bridge_args.sh.
#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json_args.hpp"

namespace {

double ms_of(auto&& run) {
  double best = 1e18;
  for (int i = 0; i < 3; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

std::string keys(int n) {
  std::string text = "{";
  for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

}  // namespace

int main() {
  struct Case {
    std::string name, text;
    bool old_parse;
  } cases[] = {
      {"10,000 keys", keys(10'000), true},
      {"30,000 keys", keys(30'000), true},
      {"60,000 keys", keys(60'000), false},
      {"100,000 keys", keys(100'000), false},
      {"64 MiB text", "{\"text\":\"" + std::string(64u << 20, 'x') + "\"}", true},
  };
  for (const auto& c : cases) {
    double ours = ms_of([&] { auto j = tv::parse_argument_json(c.text); });
    double sorted = ms_of([&] { auto j = nlohmann::json::parse(c.text); });
    std::printf("%-13s %7.2f MB  parse_argument_json %8.1f ms; sorted-map parse %8.1f ms (%.2fx)", c.name.c_str(),
                c.text.size() / 1e6, ours, sorted, ours / sorted);
    if (c.old_parse) {
      auto t0 = std::chrono::steady_clock::now();
      auto j = tv::Json::parse(c.text);
      double old = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::printf("; ordered parse before %8.1f ms (%.1fx faster now)", old, old / ours);
    }
    std::printf("\n");
  }
}
