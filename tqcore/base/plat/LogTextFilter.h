// The filter every log text passes on its way out (installed by the
// program), and filterAndCut, the one way a text longer than its place is
// filtered and cut: the log's messages (plat::LogSrc, 4095 bytes) and an
// exception's message (plat::Exception, 255 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The filter that every message's text passes on its way to any
// destination (the memory store included, and again when the store replays
// what it kept, so that a message from before the filter was installed is
// caught too). It must not throw, and should give its own output back
// unchanged, as a replayed text passes twice. filterAndCut relies on it
// reading no address across a word end (isWordEnd): what lies after a
// word end never changes what the filter makes of the text before it.
// plat installs none; product::initIdentity installs io::redactAddressesIn,
// so that no address reaches a log with what it carries. Null lets texts
// pass as they are.
typedef std::string (*LogTextFilter)(std::string_view text);
void setLogTextFilter(LogTextFilter filter);
// text (null as "") through the installed filter; as it is when none.
std::string filterLogText(const char* text);

// What ends a word: a blank (space, tab) or a line end ("\r", "\n"), and
// nothing else. The log's filter reads no address across a word end, and
// whatever decides what text the filter is shown ends a word here too:
// otherwise it could show the filter half an address, whose user part
// would then read as a host. Any other byte, a NUL, "\v", "\f", ESC or DEL among them, is part
// of its word, so that an address keeps its "@" whatever bytes lie before
// it. None of the four is part of a UTF-8 sequence, so a word's end is a
// character boundary.
constexpr bool isWordEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// How far past the cut filterAndCut reads, so that the filter sees whole an
// address (or any word) that runs across the cut.
const size_t FilterCutMargin = 4096;

// The first length bytes of text (any bytes, a NUL among them) through
// filter (null: none), cut to at most limit bytes, never inside a UTF-8
// character. Only what the cut keeps is filtered, with the word (a run
// without a word end, isWordEnd) that runs across the cut when it
// ends within FilterCutMargin bytes after it; a word running further is
// dropped whole from the kept text, as the filter cannot be shown it whole
// and the part of it that would be kept might hold its user or password.
// Without a filter the text is only cut. The kept text may come out shorter
// than limit where the filter shortens it or a word was dropped. Reads no
// byte of text past filterAndCutReads(limit). Does not throw but for
// std::bad_alloc.
//   with limit 10, "see https://u:pw@h/p" gives "see https:" (after
//   the filter: "see https://<redacted>@h/p"); "see https://u:pw" followed
//   by 5000 bytes without a blank gives "see ".
std::string filterAndCut(const char* text, size_t length, size_t limit, LogTextFilter filter);
// The same through the installed filter.
std::string filterAndCut(const char* text, size_t length, size_t limit);

// The most bytes of a text filterAndCut reads for limit: a caller that
// builds a long text (formats it) need build only that many and pass them
// as the text, with the same result as the whole text gives. Inline, so
// that a caller can size a buffer by it.
constexpr size_t filterAndCutReads(size_t limit) {
  return limit >= SIZE_MAX - FilterCutMargin ? SIZE_MAX : limit + FilterCutMargin + 1;
}

}  // namespace plat
