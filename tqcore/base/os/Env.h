// Changing the process environment, and a scope guard that hides one
// variable for a while.
#pragma once

#include "tqcore/base/plat/String.h"

namespace os {

// setenv with overwrite.
void setEnv(const char* name, const char* value);
// unsetenv.
void unsetEnv(const char* name);
// Empties the environment.
void clearEnv();

// Makes a variable read as empty for the guard's lifetime by setting the
// first character of its value to NUL; the character is restored at the end
// if the variable still has the same storage.
class HideEnv {
public:
  explicit HideEnv(const char* name);
  ~HideEnv();
  HideEnv(const HideEnv&) = delete;
  HideEnv& operator=(const HideEnv&) = delete;

private:
  plat::String name_;
  char* value_;
  char saved_;
};

}  // namespace os
