// Checks shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Exception.h"

namespace testsupport {

// Runs fn and checks that it throws T with the message text (T::str()).
//   testsupport::expectThrowWith<plat::Exception>([&] { id.parse("x"); }, "Invalid Uuid 'x'");
template <typename T, typename Fn>
void expectThrowWith(Fn fn, const std::string& text) {
  try {
    fn();
    ADD_FAILURE() << "no exception; expected \"" << text << "\"";
  } catch (const T& e) {
    EXPECT_EQ(text, std::string(e.str()));
  }
}

// The message (E::str()) of the E (by default plat::Exception) that fn
// throws, or "(nothing thrown)"; another exception is not caught.
//   EXPECT_EQ("Bad length", testsupport::thrownText([&] { key.read(in); }));
template <typename E = plat::Exception, typename Fn>
std::string thrownText(Fn fn) {
  try {
    fn();
  } catch (const E& e) {
    return e.str();
  }
  return "(nothing thrown)";
}

}  // namespace testsupport
