// Checks shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace testsupport
