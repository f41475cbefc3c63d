#include "tqcore/base/os/unix/ExecutablePath.h"

#include <unistd.h>
#include <vector>

namespace os {

// Reads /proc/self/exe with readlink, doubling the buffer from 1024 bytes up to 65536 bytes. A
// failure, or a path still too long at the largest size, gives "".
std::string systemExecutablePath() {
  for (size_t size = 1024; size <= 65536; size *= 2) {
    std::vector<char> buf(size);
    ssize_t n = readlink("/proc/self/exe", buf.data(), size);
    if (n < 0)
      return std::string();
    // readlink neither adds a terminating zero nor reports truncation; a count equal to size may
    // be cut short, so it is retried with a bigger buffer.
    if (static_cast<size_t>(n) < size)
      return std::string(buf.data(), static_cast<size_t>(n));
  }
  return std::string();
}

}  // namespace os
