#include "tqcore/libs/ssl/MacCertificateStore.h"

#include <cctype>

namespace ssl {

namespace {

// Reads DER lengths of the short form and of the one- and two-byte long forms.
class NameWalker {
public:
  explicit NameWalker(std::string& bytes) : s_(bytes), pos_(0) {}

  void run() {
    size_t nameEnd = open(s_.size());
    while (pos_ < nameEnd) {
      size_t setEnd = open(nameEnd);
      while (pos_ < setEnd) {
        size_t attrEnd = open(setEnd);
        pos_ = open(attrEnd);  // the attribute type
        size_t valueTagPos = pos_;
        size_t valueEnd = open(attrEnd);
        if (static_cast<unsigned char>(s_[valueTagPos]) == 0x13) {
          for (size_t i = pos_; i < valueEnd; ++i)
            s_[i] = char(toupper(static_cast<unsigned char>(s_[i])));
        }
        pos_ = attrEnd;
      }
    }
  }

private:
  // Reads a tag and length that must end by limit; returns the value's end.
  size_t open(size_t limit) {
    byte(limit);
    size_t len = byte(limit);
    if (len == 0x81) {
      len = byte(limit);
    } else if (len == 0x82) {
      len = byte(limit) << 8;
      len |= byte(limit);
    } else if (len >= 0x80) {
      throw plat::Exception("unexpected ASN.1 data");
    }
    if (len > limit - pos_)
      throw plat::Exception("ASN.1 data out of bounds");
    return pos_ + len;
  }

  size_t byte(size_t limit) {
    if (pos_ >= limit)
      throw plat::Exception("ASN.1 data out of bounds");
    return static_cast<unsigned char>(s_[pos_++]);
  }

  std::string& s_;
  size_t pos_;
};

}  // namespace

std::string normaliseSubject(int length, const uint8_t* subject) {
  std::string bytes(reinterpret_cast<const char*>(subject), length > 0 ? size_t(length) : 0);
  try {
    NameWalker(bytes).run();
  } catch (const plat::Exception&) {
    throw plat::Exception("invalid ASN.1");
  }
  return bytes;
}

}  // namespace ssl
