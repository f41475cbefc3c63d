// tqSetup::OutputLines: joins a command's output, which arrives in pieces
// of any size, into lines for the log. The helper client uses it so that
// every caller logs whole lines, which the log's address filter reads
// whole, without keeping a start/end protocol of its own.
//
//   OutputLines lines;               // bound 64 KiB
//   lines.add("one\r\ntw", 7, sink); // sink gets "one"
//   lines.add("o", 1, sink);         // nothing yet
//   lines.finish(sink);              // sink gets "two"
#pragma once

#include <cstddef>
#include <string>

namespace tqSetup {

class OutputLines {
public:
  // Takes each line: its bytes with their length, never NUL-terminated,
  // and never empty. Any byte but "\n" and "\r" may be among them, a NUL
  // too. During add the sink neither calls nor deletes the OutputLines;
  // the call of finish is its last act, after which anything goes.
  class Sink {
  public:
    virtual void line(const char* bytes, size_t length) = 0;
    virtual ~Sink() {}
  };

  static constexpr size_t DefaultBound = 64 * 1024;

  // A line of at most bound bytes is handed on whole. Of a longer one only
  // its head is: its first bound bytes up to their last blank (space or
  // tab), so that no word is cut; the rest is skipped up to the line's end
  // and then counted in a line of its own, "(<n> more bytes of this line
  // not logged)". A line with no blank in its first bound bytes is counted
  // whole. At most bound bytes are held, whatever the output.
  explicit OutputLines(size_t bound = DefaultBound);

  // Hands sink each line that bytes complete and holds the rest. "\n" and
  // "\r" each end a line; empty lines are not handed on, so "\r\n" ends
  // one line. Only bytes not seen before are searched.
  void add(const char* bytes, size_t length, Sink& sink);
  // The output has ended: hands sink the held line, if any (or the count
  // of a long line's skipped rest), as the last thing it does, and starts
  // afresh.
  void finish(Sink& sink);
  // Drops the held line unseen and starts afresh.
  void clear();

  // The bytes held of the line under way.
  size_t held() const { return line_.size(); }

private:
  // Appends to the held line.
  void hold(const char* bytes, size_t length);
  // The line under way is longer than bound_: hands its head on and skips
  // the rest, of which skipped bytes are known so far.
  void cut(size_t skipped, Sink& sink);
  void endSkip(Sink& sink);

  size_t bound_;
  // The line under way, without an end among its bytes: a new piece is
  // searched from its own start, never the held bytes again.
  std::string line_;
  bool skipping_ = false;
  size_t skipped_ = 0;
};

}  // namespace tqSetup
