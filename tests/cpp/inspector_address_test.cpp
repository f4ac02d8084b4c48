// A test run's inspector address must stay on this machine: whoever reaches
// the inspector runs script in the page.
#include <gtest/gtest.h>

#include <string>

#include "startup/inspector_address.hpp"

namespace {

struct Case {
  const char* value;
  bool accepted;
};

TEST(InspectorAddress, OnlyTheLoopbackRangeIsAccepted) {
  const Case cases[] = {
      {"127.0.0.1:9222", true},
      {"127.255.3.4:1", true},
      {"[::1]:9222", true},
      {"::1:9222", true},
      {"[::ffff:127.0.0.1]:9222", true},
      {"0.0.0.0:9222", false},
      {"[::]:9222", false},
      {"192.168.1.10:9222", false},
      {"10.0.0.1:9222", false},
      {"128.0.0.1:9222", false},
      {"[::ffff:10.0.0.1]:9222", false},
      {"localhost:9222", false},
      {"127.0.0.1.evil.example:9222", false},
      {":9222", false},
      {"9222", false},
  };
  for (const auto& c : cases) {
    auto checked = tv::check_inspector_address("WEBKIT_INSPECTOR_SERVER", c.value);
    EXPECT_EQ(checked.ok(), c.accepted) << c.value;
  }
}

// The variable's name is passed in by the caller and must come back in the sentence, next to the
// address exactly as it was given.
TEST(InspectorAddress, TheRefusalNamesTheAddressAndTheVariable) {
  auto checked = tv::check_inspector_address("WEBKIT_INSPECTOR_HTTP_SERVER", "0.0.0.0:9333");
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.message(),
            "the inspector address \"0.0.0.0:9333\" in WEBKIT_INSPECTOR_HTTP_SERVER is outside the loopback range; "
            "a test run's inspector listens only on 127.0.0.0/8 or ::1");
}

}  // namespace
