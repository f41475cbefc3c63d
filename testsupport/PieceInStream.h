// An input stream whose bytes arrive in pieces, as from a non-blocking
// socket: each refill hands over the next piece given to it, a refill with
// no piece left blocks (rdr::BlockException after going back to the
// checkpoint), and after finish() the end of the input is rdr::EndOfStream.
// For tests and fuzz targets of incremental parsers.
#pragma once

#include <cstring>
#include <deque>
#include <string>

#include "tqcore/base/rdr/BufferedInStream.h"

namespace testsupport {

class PieceInStream : public rdr::BufferedInStream {
public:
  explicit PieceInStream(int bufferSize = -1) : rdr::BufferedInStream(bufferSize) {}

  void add(const std::string& piece) {
    if (!piece.empty()) pieces_.push_back(piece);
  }
  void finish() { finished_ = true; }
  bool drained() const { return pieces_.empty() && nUnread() == 0; }

protected:
  int readData(uint8_t* buffer, int maxLen) override {
    if (pieces_.empty()) {
      if (finished_) throw rdr::EndOfStream("End of IO stream");
      return 0;
    }
    std::string& piece = pieces_.front();
    int n = int(piece.size()) < maxLen ? int(piece.size()) : maxLen;
    memcpy(buffer, piece.data(), size_t(n));
    piece.erase(0, size_t(n));
    if (piece.empty()) pieces_.pop_front();
    return n;
  }

private:
  std::deque<std::string> pieces_;
  bool finished_ = false;
};

}  // namespace testsupport
