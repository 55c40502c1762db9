// Ends a test whose X11 part cannot run here (an optional tool missing): a
// skip on a developer's machine, a failure where KIVRA_REQUIRE_X11=1, so that
// a missing package never turns an X11 suite into a pass.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/x11_session.h"

#define KIVRA_SKIP_WITHOUT_X11(reason)                                                   \
  do {                                                                                   \
    if (::kivra::testing::X11Required()) FAIL() << "KIVRA_REQUIRE_X11=1: " << reason; \
    GTEST_SKIP() << reason;                                                              \
  } while (false)
