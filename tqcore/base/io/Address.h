// io::Address: a URL or URI of ours as it travels between our components
// (a download location, the sign-in address, the hand-off URI). Whatever
// prints it, a log line, an exception text or a dialog, gets the redacted
// form; the address itself, for opening or fetching, only through raw():
//   io::Address a("https://u:pw@h/p.pkg?sig=S");
//   log.info("Downloading from %s", a.c_str());  // https://<redacted>@h/p.pkg?sig=<redacted>
//   http.get(a.raw().c_str());
#pragma once

#include <string>

namespace io {

class Address {
public:
  Address() = default;
  // text may be null (the empty address).
  explicit Address(const char* text);
  explicit Address(std::string text);

  // The address itself: only for what opens, fetches or parses it.
  const std::string& raw() const { return raw_; }
  // The printed form, io::redactUrl's.
  const std::string& str() const { return shown_; }
  const char* c_str() const { return shown_.c_str(); }
  bool empty() const { return raw_.empty(); }

  bool operator==(const Address& other) const { return raw_ == other.raw_; }
  bool operator!=(const Address& other) const { return raw_ != other.raw_; }

private:
  std::string raw_;
  std::string shown_;
};

}  // namespace io
