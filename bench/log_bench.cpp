// The cost of the address filter on the log's two paths: texts of 4, 16,
// 64 and 256 KiB written with info("%s"), which formats the text and cuts
// it to 4095 bytes (the filter sees at most 4095 + 4096 of them), and with
// logBytes, as the relay writes a command's output line (every byte
// kept, no cut), each to a destination that keeps nothing: with the
// program's address filter installed (io::redactAddressesIn, as product
// installs it) and without any filter (the bare log path). Five shapes of
// text: plain text (lower-case words, no address); one address with a
// user, a password and a ticket in the middle; the same address after the
// first 1000 bytes and 1000 bytes before the end; an address in every 80
// bytes (installer lines of 80 bytes joined by blanks); and a run to
// redact every 14 bytes (the word "x&a://h/p?=?=" again and again).
// The two paths alternate in batches of the same number of messages (at
// least 5 ms of the bare path each), 40 rounds per row (fewer, down to 8,
// where a round takes long), each path first in every other round, so that
// a machine whose speed drifts slows both alike. Each round gives a ratio
// (filtered / bare); printed per path and row (size x shape): the time per
// message on each path (its median batch), the median of the rounds'
// ratios and the range of their middle half, and the minor page faults per
// message on each path.
// One row comes first, before the process frees a block larger than a
// message, as in a relay (glibc sizes what it maps and what it trims after
// the largest block freed): a 64 KiB line of the installer output the
// output benchmarks feed, written with logBytes, whose short credentials
// make its redacted form 1.075 times as long as the line.
// Then the rule alone (io::redactAddressesIn) over the texts with a run
// every 14 bytes and an address every 80 bytes, the two alternating in
// rounds: its cost per run on the one and per address on the other.
// Then the filter's cost over 256 KiB and 1 MiB of addresses whose host
// opens a "[" that nothing closes ("a://[ " and "https://[::1 x" again and
// again), and of queries ("?a=1 " again and again over half the text)
// before a credential's item whose value is punctuation to the text's end
// ("ticket=!!!...!x"), written with logBytes, the two sizes alternating in
// rounds: the time per MiB at each size, and the median ratio of the 1 MiB
// time to the 256 KiB time (4 where the cost grows with the text).
// goals, each a median ratio of the same run:
// - info("%s"): plain text and one address at most 1.3x the bare path,
//   the address early and late at most 1.5x, an address every 80 bytes at
//   most 4x;
// - logBytes: a 64 KiB line with one address at most 1.5x the bare path;
//   every other row of both paths but those with a run every 14 bytes at
//   most 5x;
// - the 64 KiB installer line whose redacted form is the longer: at most
//   4x the bare path, and no page fault per message (at most 0.1): an
//   output string that outgrows its room doubles, to 128 KiB, which glibc
//   maps, or takes from its heap and trims off again, for every message;
// - the rule's cost per run on the text with a run every 14 bytes at most
//   1.5x its cost per address on the text with one every 80 bytes, at each
//   size (1.1 to 1.2 at the time of writing): a rule half again as slow per
//   run misses, while a text's density alone, which a ratio to the bare
//   path measures, does not;
// - each text of the growth rows: 1 MiB at most 5x the time of 256 KiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/InstallerOutput.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

const int kSizesKiB[] = {4, 16, 64, 256};

plat::LogSrc benchLog("LogBench");

// Takes every message and keeps none: the cost measured is the source's.
class NullDest : public plat::LogDest {
public:
  NullDest() : plat::LogDest("benchnull") {}
  void write(int, const char*, const char* text) override { benchmark::DoNotOptimize(text); }
  bool isActive() override { return true; }
};

// --- The texts.

const std::string kAddress = "https://user-7c1d:pw-3e9a0b5f@files.example.com/get?ticket=T-81f2";

// A lower-case word of 2 to 10 letters and a blank after it.
void appendWord(std::string& text, std::mt19937& rng) {
  int length = 2 + int(rng() % 9);
  for (int i = 0; i < length; ++i) text += char('a' + rng() % 26);
  text += ' ';
}

// size bytes of lower-case words.
std::string plainText(size_t size) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < size) appendWord(text, rng);
  text.resize(size);
  return text;
}

// size bytes of words with the address in the middle.
std::string oneAddress(size_t size) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < size / 2) appendWord(text, rng);
  text += kAddress + " ";
  while (text.size() < size) appendWord(text, rng);
  text.resize(size);
  return text;
}

// size bytes of words with the address after the first 1000 bytes and
// again 1000 bytes before the end.
std::string earlyAndLate(size_t size) {
  std::mt19937 rng(7);
  std::string text;
  bool early = false, late = false;
  while (text.size() < size) {
    if (!early && text.size() >= 1000) {
      text += kAddress + " ";
      early = true;
    } else if (!late && text.size() + 1000 + kAddress.size() >= size) {
      text += kAddress + " ";
      late = true;
    }
    appendWord(text, rng);
  }
  text.resize(size);
  return text;
}

// size bytes of installer lines, each of 80 bytes with the address in it,
// joined by blanks.
std::string addressEveryLine(size_t size) {
  std::string line = "copy from " + kAddress + " ok";
  line.resize(79, ' ');
  std::string text;
  while (text.size() < size) text += line + " ";
  text.resize(size);
  return text;
}

// size bytes of "x&a://h/p?=?=" and a blank: a run to redact every 14
// bytes, denser than any log line.
std::string runEvery14Bytes(size_t size) {
  std::string text;
  while (text.size() < size) text += "x&a://h/p?=?= ";
  text.resize(size);
  return text;
}

// size bytes of the installer output the output benchmarks feed: lines of
// 80 bytes joined by blanks, with a short user, password and ticket now and
// then, which "<redacted>" makes longer.
std::string installerLines(size_t size) { return bench::installerOutputBlock(0, size); }

struct Shape {
  const char* name;
  std::string (*make)(size_t size);
  double infoBound;  // the goal for the info("%s") rows
};

const double kAnyRowBound = 5.0;
// A row held to no ratio to the bare path: that of a text with a run every
// 14 bytes measures the text's density; the rule's cost per run on it has
// a goal of its own (PerRun).
const double kNoBound = 0;

const Shape kShapes[] = {
    {"plain text", plainText, 1.3},
    {"one address", oneAddress, 1.3},
    {"address early, late", earlyAndLate, 1.5},
    {"address every 80 B", addressEveryLine, 4.0},
    {"a run every 14 B", runEvery14Bytes, kNoBound},
};

// The 64 KiB relayed line whose redacted form is longer than the line.
const Shape kLongerOutput = {"short credentials", installerLines, kNoBound};
const int kLongerOutputKiB = 64;
const double kLongerOutputBound = 4.0;
// Page faults per message: the output's own allocation faulting would be
// one or more in every message; a stray fault of the process is far rarer.
const double kFaultBound = 0.1;

// --- Timing.

enum class Path { Info, Bytes };

const char* pathName(Path path) { return path == Path::Info ? "info(\"%s\")" : "logBytes"; }

const int kMaxRounds = 40, kMinRounds = 8;
const double kRowSeconds = 2.0;  // rounds beyond kMinRounds stop here
const double kBatchSeconds = 0.005;

// Writes text once on path.
void logOnce(Path path, const std::string& text) {
  if (path == Path::Info)
    benchLog.info("%s", text.c_str());
  else
    benchLog.logBytes(plat::LogLevelInfo, text.data(), text.size());
}

// Seconds taken to log text count times on path through filter (null:
// none).
double batchSeconds(Path path, const std::string& text, int count, plat::LogTextFilter filter) {
  plat::setLogTextFilter(filter);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) logOnce(path, text);
  std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  plat::setLogTextFilter(nullptr);
  return taken.count();
}

// The value a fraction of the way through values once sorted (0.5: the
// median).
double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[size_t(fraction * double(values.size() - 1) + 0.5)];
}

// The rounds a row runs when one takes roundSeconds: kMaxRounds, fewer to
// stay near kRowSeconds, never below kMinRounds; even, so that each path
// goes first as often.
int roundsFor(double roundSeconds) {
  int rounds = int(kRowSeconds / roundSeconds);
  rounds = std::max(kMinRounds, std::min(kMaxRounds, rounds));
  return rounds - rounds % 2;
}

// The minor page faults of the process so far.
long minorFaults() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Two batches, a and b, alternating over rounds, a first in the even ones.
struct Rounds {
  std::vector<double> a, b, ratios;  // ratios: b / a
  long faultsA = 0, faultsB = 0;     // over all rounds
};

template <typename A, typename B>
Rounds alternate(int rounds, A runA, B runB) {
  Rounds r;
  auto counted = [](auto run, long& faults) {
    long before = minorFaults();
    double seconds = run();
    faults += minorFaults() - before;
    return seconds;
  };
  for (int round = 0; round < rounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = counted(runA, r.faultsA);
      b = counted(runB, r.faultsB);
    } else {
      b = counted(runB, r.faultsB);
      a = counted(runA, r.faultsA);
    }
    r.a.push_back(a);
    r.b.push_back(b);
    r.ratios.push_back(b / a);
  }
  return r;
}

struct Result {
  double bareMicros, filteredMicros;  // per message, median batch
  double ratio, ratioLow, ratioHigh;  // median, middle half of the rounds
  double bareFaults, filteredFaults;  // per message
  int rounds;
};

Result measure(Path path, const std::string& text) {
  const plat::LogTextFilter filter = &io::redactAddressesIn;
  // Messages per batch: the fewest (a power of two) that keep the bare
  // path busy kBatchSeconds.
  int count = 1;
  double bare0;
  while ((bare0 = batchSeconds(path, text, count, nullptr)) < kBatchSeconds) count *= 2;
  // Warms the filtered path as the count's search did the bare one.
  double filtered0 = batchSeconds(path, text, count, filter);
  int rounds = roundsFor(bare0 + filtered0);
  Rounds r = alternate(
      rounds, [&] { return batchSeconds(path, text, count, nullptr); },
      [&] { return batchSeconds(path, text, count, filter); });
  double perMessage = 1e6 / count, messages = double(count) * rounds;
  return {quantile(r.a, 0.5) * perMessage,
          quantile(r.b, 0.5) * perMessage,
          quantile(r.ratios, 0.5),
          quantile(r.ratios, 0.25),
          quantile(r.ratios, 0.75),
          double(r.faultsA) / messages,
          double(r.faultsB) / messages,
          rounds};
}

struct Row {
  Path path;
  int kib;
  const Shape* shape;
  Result result;
  double bound;
};

double boundFor(Path path, int kib, const Shape& shape) {
  if (path == Path::Info || shape.infoBound == kNoBound) return shape.infoBound;
  if (kib == 64 && shape.make == oneAddress) return 1.5;
  return kAnyRowBound;
}

Row measureRow(Path path, int kib, const Shape& shape, double bound) {
  Result r = measure(path, shape.make(size_t(kib) * 1024));
  printf("  %3d KiB  %-20s %12.2f %16.2f  %12.2fx (%.2f-%.2f) %6d  %10.2f %8.2f\n", kib, shape.name,
         r.bareMicros, r.filteredMicros, r.ratio, r.ratioLow, r.ratioHigh, r.rounds, r.bareFaults,
         r.filteredFaults);
  fflush(stdout);
  return {path, kib, &shape, r, bound};
}

void printRowHeader() {
  printf("  %7s  %-20s %12s %16s  %s %7s  %s\n", "text", "shape", "bare us/msg", "filtered us/msg",
         "filtered/bare (middle half)", "rounds", "faults/msg: bare filtered");
}

void runPath(Path path, std::vector<Row>& rows) {
  if (path == Path::Info)
    printf("info(\"%%s\"): formatted, cut to 4095 bytes (the filter sees at most 8191)\n");
  else
    printf("logBytes: the whole text, as the relay writes a line\n");
  printRowHeader();
  for (int kib : kSizesKiB) {
    for (const Shape& shape : kShapes)
      rows.push_back(measureRow(path, kib, shape, boundFor(path, kib, shape)));
  }
}

// --- The rule's cost per run on a dense text, against its cost per
// address on a realistic one.

struct PerRun {
  int kib;
  double nsPerAddress, nsPerRun;      // median batch
  double ratio, ratioLow, ratioHigh;  // per run / per address, median, middle half
  int rounds;
};

const double kPerRunBound = 1.5;

// Seconds taken to redact text count times.
double ruleSeconds(const std::string& text, int count) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(io::redactAddressesIn(text));
  std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  return taken.count();
}

// The addresses in text: each run of both texts holds one "://".
double addressesIn(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) ++n;
  return double(n);
}

PerRun measurePerRun(int kib) {
  std::string sparse = addressEveryLine(size_t(kib) * 1024), dense = runEvery14Bytes(size_t(kib) * 1024);
  double addresses = addressesIn(sparse), runs = addressesIn(dense);
  int count = 1;
  double sparse0;
  while ((sparse0 = ruleSeconds(sparse, count)) < kBatchSeconds) count *= 2;
  double dense0 = ruleSeconds(dense, count);
  int rounds = roundsFor(sparse0 + dense0);
  Rounds r = alternate(
      rounds, [&] { return ruleSeconds(sparse, count); }, [&] { return ruleSeconds(dense, count); });
  // A round's (dense / runs) / (sparse / addresses).
  double perRun = addresses / runs;
  return {kib,
          quantile(r.a, 0.5) * 1e9 / count / addresses,
          quantile(r.b, 0.5) * 1e9 / count / runs,
          quantile(r.ratios, 0.5) * perRun,
          quantile(r.ratios, 0.25) * perRun,
          quantile(r.ratios, 0.75) * perRun,
          rounds};
}

// --- The filter's cost over a text long enough to show how it grows.

const size_t kLinearSmall = size_t(256) << 10, kLinearLarge = size_t(1) << 20;
const int kLinearMaxRounds = 20, kLinearMinRounds = 3;
const double kLinearSeconds = 6.0;  // rounds beyond kLinearMinRounds stop here

struct Growth {
  const char* name;
  double smallMsPerMiB, largeMsPerMiB;  // median batch
  double ratio, ratioLow, ratioHigh;    // large / small, median, middle half
  int rounds;
};

std::string repeated(const std::string& word, size_t size) {
  std::string text;
  while (text.size() < size) text += word;
  text.resize(size);
  return text;
}

std::string unclosedBracket(size_t size) { return repeated("a://[ ", size); }

std::string unclosedBracketAndPort(size_t size) { return repeated("https://[::1 x ", size); }

// Queries over half of size bytes, then a credential's item whose value is
// punctuation up to the last byte: a query found before that item must not
// read the item again.
std::string queriesBeforeACredential(size_t size) {
  std::string text = repeated("?a=1 ", size / 2) + "ticket=";
  text.append(size - text.size() - 1, '!');
  return text + "x";
}

Growth measureGrowth(const char* name, std::string (*make)(size_t size)) {
  const plat::LogTextFilter filter = &io::redactAddressesIn;
  std::string small = make(kLinearSmall), large = make(kLinearLarge);
  int count = 1;
  double small0;
  while ((small0 = batchSeconds(Path::Bytes, small, count, filter)) < kBatchSeconds) count *= 2;
  double large0 = batchSeconds(Path::Bytes, large, count, filter);
  int rounds = int(kLinearSeconds / (small0 + large0));
  rounds = std::max(kLinearMinRounds, std::min(kLinearMaxRounds, rounds));
  Rounds r = alternate(
      rounds, [&] { return batchSeconds(Path::Bytes, small, count, filter); },
      [&] { return batchSeconds(Path::Bytes, large, count, filter); });
  double msPerMessage = 1e3 / count;
  return {name,
          quantile(r.a, 0.5) * msPerMessage * double(1 << 20) / double(kLinearSmall),
          quantile(r.b, 0.5) * msPerMessage * double(1 << 20) / double(kLinearLarge),
          quantile(r.ratios, 0.5),
          quantile(r.ratios, 0.25),
          quantile(r.ratios, 0.75),
          rounds};
}

}  // namespace

int main() {
  NullDest dest;
  plat::setLogOverride("LogBench:benchnull:100");
  plat::initLogging();
  std::vector<Row> rows;
  // First, while the process has freed no block larger than a message, as
  // a relay that logs its lines: glibc raises the size it maps blocks from
  // and the size it trims its heap to after the largest block freed, and
  // the rows after this one free blocks of a MiB and more.
  printf("logBytes, first: a line of installer output whose redacted form is the longer\n");
  printRowHeader();
  const Row longerRow = measureRow(Path::Bytes, kLongerOutputKiB, kLongerOutput, kLongerOutputBound);
  rows.push_back(longerRow);
  std::string longer = kLongerOutput.make(size_t(kLongerOutputKiB) * 1024);
  printf("  (its redacted form is %.3fx as long)\n",
         double(io::redactAddressesIn(longer).size()) / double(longer.size()));
  runPath(Path::Info, rows);
  runPath(Path::Bytes, rows);

  printf("the rule alone, cost per run on a run every 14 B and per address every 80 B\n");
  printf("  %7s  %21s %17s  %s %7s\n", "text", "every 80 B ns/address", "every 14 B ns/run",
         "per run / per address (middle half)", "rounds");
  std::vector<PerRun> perRuns;
  for (int kib : kSizesKiB) {
    PerRun p = measurePerRun(kib);
    printf("  %3d KiB  %21.1f %17.1f  %20.2fx (%.2f-%.2f) %6d\n", p.kib, p.nsPerAddress, p.nsPerRun, p.ratio,
           p.ratioLow, p.ratioHigh, p.rounds);
    fflush(stdout);
    perRuns.push_back(p);
  }

  printf("logBytes through the filter, texts whose cost must grow no faster than their length\n");
  printf("  %-28s %16s %14s  %s %7s\n", "text", "256 KiB ms/MiB", "1 MiB ms/MiB",
         "1 MiB / 256 KiB time (middle half)", "rounds");
  std::vector<Growth> growths;
  const std::pair<const char*, std::string (*)(size_t)> texts[] = {
      {"\"a://[ \" ...", unclosedBracket},
      {"\"https://[::1 x\" ...", unclosedBracketAndPort},
      {"\"?a=1 \" ... ticket=!!..x", queriesBeforeACredential},
  };
  for (const auto& text : texts) {
    Growth g = measureGrowth(text.first, text.second);
    printf("  %-28s %16.1f %14.1f  %19.2fx (%.2f-%.2f) %6d\n", g.name, g.smallMsPerMiB, g.largeMsPerMiB,
           g.ratio, g.ratioLow, g.ratioHigh, g.rounds);
    fflush(stdout);
    growths.push_back(g);
  }
  plat::setLogOverride(nullptr);

  for (const Row& row : rows) {
    if (row.bound == kNoBound) continue;
    double ratio = row.result.ratio;
    printf("  goal: filtered / bare, %s, %d KiB %s %.2fx <= %.2fx: %s\n", pathName(row.path), row.kib,
           row.shape->name, ratio, row.bound, ratio <= row.bound ? "met" : "NOT met");
  }
  const double faults = longerRow.result.filteredFaults;
  printf("  goal: page faults per message, logBytes, %d KiB %s %.2f <= %.2f: %s\n", longerRow.kib,
         longerRow.shape->name, faults, kFaultBound, faults <= kFaultBound ? "met" : "NOT met");
  for (const PerRun& p : perRuns) {
    printf("  goal: the rule's cost per run, %d KiB a run every 14 B / per address every 80 B %.2fx <= "
           "%.2fx: %s\n",
           p.kib, p.ratio, kPerRunBound, p.ratio <= kPerRunBound ? "met" : "NOT met");
  }
  for (const Growth& g : growths) {
    printf("  goal: filter time, 1 MiB / 256 KiB of %s %.2fx <= 5.00x: %s\n", g.name, g.ratio,
           g.ratio <= 5.0 ? "met" : "NOT met");
  }
  return 0;
}
