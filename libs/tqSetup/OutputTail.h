// tqSetup::OutputTail: the last part of the installers' output, which the
// install page keeps for the error page's output box. An installer may
// write without end; the page keeps what the box shows, a bounded tail cut
// where no word is cut, so that what the error page redacts and shows
// stays small and every address in it reaches the redaction whole.
//
//   OutputTail tail(16);
//   tail.add("first line\nsecond\nthird", 23);
//   tail.text()  // "(11 bytes of earlier output not shown)\nsecond\nthird"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tqSetup {

class OutputTail {
public:
  // The most bytes of the output the error page's box shows, and so the
  // install page's bound: the text of a view that scrolls is laid out whole
  // when it opens (on GNUstep about 3 s for a MiB), and that must be quick.
  static constexpr size_t BoxBound = 64 * 1024;

  // bound: the most bytes of the output text() keeps (at least 1; a bound
  // larger than any output keeps it whole).
  explicit OutputTail(size_t bound = BoxBound);

  // Appends length bytes of output (any bytes, a NUL too). Holds at most
  // twice the bound (and the byte before it) in a buffer of that size;
  // each byte is copied a bounded number of times.
  void add(const char* bytes, size_t length);

  // The output whole while it fits the bound. Past it, the last bound bytes
  // from their first line start (after a "\n", "\r" or "\r\n"), or, in a
  // window without a line end, from after its first blank (space or tab:
  // the other word ends, plat::isWordEnd), else none of them: a piece of a
  // word is never kept, as an address cut before its "@" would read as a
  // host and show its password. Before what is kept, one line of the
  // "tqSetup_install_output_dropped_fmt" text says how much is not shown,
  // as people read a size (loc::roundedByteSizeText: "1.7 MB").
  std::string text() const;

  // Every byte added so far.
  uint64_t total() const { return total_; }

  // Drops everything held, as before the first add.
  void clear();

private:
  // Makes room for needed bytes.
  void grow(size_t needed);
  // The index in held_ of the first byte text() keeps, once past the bound
  // (held_ then holds the window and at least the byte before it).
  size_t keptStart() const;

  size_t bound_;
  uint64_t total_ = 0;
  // The last bytes added: at least the bound and the byte before it (which
  // says whether the window starts a line), at most twice that.
  std::string held_;
};

}  // namespace tqSetup
