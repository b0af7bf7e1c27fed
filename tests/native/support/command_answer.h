#pragma once
// What a command answered, as a test reads it: the value, or the error text.
#include "base/command_outcome.h"
#include "base/json.h"

#include <gtest/gtest.h>

namespace chronodeck::test_support {

struct Answer {
  bool done = false;
  bool ok = false;
  Json value;

  // Takes a command's outcome; every command is answered exactly once.
  void take(const CommandOutcome& outcome) {
    EXPECT_FALSE(done) << "answered twice";
    done = true;
    ok = outcome.ok();
    value = ok ? outcome.json() : Json(outcome.error_text());
  }
};

}  // namespace chronodeck::test_support
