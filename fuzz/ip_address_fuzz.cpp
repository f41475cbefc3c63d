// Numeric addresses and network masks of any text: no crash; an address
// written as numeric text reads back as the same address, and a mask
// written as text reads back as the same mask.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/NetMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    io::IpInfo address = io::IpInfo::fromNumericHost(text.c_str(), 80);
    io::IpInfo again = io::IpInfo::fromNumericHost(address.getNumericHost(), 80);
    FUZZ_CHECK(again.family() == address.family());
    plat::MBuf<unsigned char> a = address.binaryAddress();
    plat::MBuf<unsigned char> b = again.binaryAddress();
    FUZZ_CHECK(a.length() == b.length() && memcmp(a.data(), b.data(), size_t(a.length())) == 0);
  } catch (const plat::Exception&) {
  }

  try {
    io::NetMask mask(text.c_str());
    plat::String written = mask.text();
    io::NetMask reread(written.str());
    FUZZ_CHECK(strcmp(reread.text().str(), written.str()) == 0);
    FUZZ_CHECK(reread.isAnyMask() == mask.isAnyMask());
    FUZZ_CHECK(reread.isHostMask() == mask.isHostMask());
    try {
      mask.matches(text.c_str());
    } catch (const plat::Exception&) {
    }
  } catch (const io::NetMask::Exception&) {
  }
  return 0;
}
