#include <SystemConfiguration/SCDynamicStoreCopySpecific.h>

#include <unistd.h>

std::string SCDynamicStoreCopyLocalHostName(SCDynamicStoreRef) {
  char buf[256];
  if (gethostname(buf, sizeof(buf)) != 0)
    return std::string();
  buf[sizeof(buf) - 1] = '\0';
  std::string name(buf);
  std::string::size_type dot = name.find('.');
  if (dot != std::string::npos)
    name.erase(dot);
  return name;
}
