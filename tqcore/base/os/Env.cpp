/*
 * Thin wrappers over setenv, unsetenv and clearenv, plus HideEnv. HideEnv blanks a value in place
 * and restores it only while getenv still returns the same buffer.
 */
#include "tqcore/base/os/Env.h"

#include <cstdlib>

namespace os {

void setEnv(const char* name, const char* value) {
  setenv(name, value, 1);
}

void unsetEnv(const char* name) {
  unsetenv(name);
}

void clearEnv() {
  clearenv();
}

HideEnv::HideEnv(const char* name) : name_(name), value_(getenv(name)), saved_(0) {
  if (value_) {
    saved_ = value_[0];
    value_[0] = '\0';
  }
}

HideEnv::~HideEnv() {
  if (value_ && getenv(name_.str()) == value_)
    value_[0] = saved_;
}

}  // namespace os
