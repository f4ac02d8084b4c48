/*
 * Decides whether an inspector address stays on this machine, by parsing the host as a numeric
 * address without any name lookup.
 */
#include "inspector_address.hpp"

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace tv {

bool is_loopback_address(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6.s6_addr, loopback, 16) == 0) return true;
  return std::memcmp(v6.s6_addr, mapped, 12) == 0 && v6.s6_addr[12] == 127;
}

Result<void> check_inspector_address(std::string_view variable, std::string_view value) {
  // WebKit takes the port after the last colon and the address before it.
  const auto colon = value.rfind(':');
  // "[::1]:9222" gives "[::1]". A bare "::1" is cut to ":" and refused, so IPv6 needs its brackets
  // and a port.
  const std::string_view host = colon == std::string_view::npos ? value : value.substr(0, colon);
  if (is_loopback_address(host)) return {};
  return fail("the inspector address \"" + std::string(value) + "\" in " + std::string(variable) +
              " is outside the loopback range; a test run's inspector listens only on 127.0.0.0/8 or ::1");
}

}  // namespace tv
