#include "tqcore/base/io/SecretName.h"

#include "tqcore/base/plat/StrUtil.h"

namespace io {

const std::vector<std::string>& secretNameWords() {
  static const std::vector<std::string> words = {"ticket",  "token",   "secret",    "pass",
                                                 "pwd",     "auth",    "key",       "session",
                                                 "signature", "cookie", "credential", "state"};
  return words;
}

bool isSecretName(const char* name) {
  if (!name || !*name) return false;
  for (const std::string& word : secretNameWords())
    if (plat::strCaseStr(name, word.c_str())) return true;
  return false;
}

}  // namespace io
