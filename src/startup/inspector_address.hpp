// In automation mode WebKit's inspector listens where WEBKIT_INSPECTOR_SERVER
// or WEBKIT_INSPECTOR_HTTP_SERVER say ("address:port"), and whoever reaches
// that port runs script in the page, and so every command of the bridge. A
// test run needs it on this machine only.
#pragma once

#include <string_view>

#include "core/result.hpp"

namespace tv {

// The variables that name an inspector address.
inline constexpr const char* kInspectorAddressVariables[] = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"};

// True for an IP address in the loopback range: 127.0.0.0/8, ::1, or an
// IPv4-mapped ::ffff:127.x.y.z; IPv6 may stand in brackets. Names, even
// "localhost", are not addresses.
bool is_loopback_address(std::string_view host);

// Checks one variable's "address:port" value; the error is the sentence
// that refuses it.
Result<void> check_inspector_address(std::string_view variable, std::string_view value);

}  // namespace tv
