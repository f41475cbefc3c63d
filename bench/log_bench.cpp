// The cost of logging one long message: a text of 4, 16, 64 and 256 KiB
// (words with two addresses that carry a user, a password and a ticket:
// one early in the text, one near its end) written with info("%s"), which
// cuts it to 4095 bytes, to a destination that keeps nothing: with the
// program's address filter installed (io::redactAddressesIn, as product
// installs it) and without any filter (the bare log path). The two paths
// alternate in batches of the same number of messages (at least 5 ms of
// the bare path each), 40 rounds per size, each path first in every other
// round, so that a machine whose speed drifts slows both alike. Each round
// gives a ratio (filtered / bare); printed per size: the time per message
// on each path (its median batch), the median of the rounds' ratios and
// the range of their middle half.
// goal: at every size, the median ratio at most 1.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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

// size bytes of lower-case words with an address after the first 1000
// bytes and another 1000 bytes before the end.
std::string messageOf(size_t size) {
  const std::string address = "https://user-7c1d:pw-3e9a0b5f@files.example.com/get?ticket=T-81f2";
  std::mt19937 rng(7);
  std::string text;
  bool early = false, late = false;
  while (text.size() < size) {
    if (!early && text.size() >= 1000) {
      text += address + " ";
      early = true;
    } else if (!late && text.size() + 1000 + address.size() >= size) {
      text += address + " ";
      late = true;
    }
    int length = 2 + int(rng() % 9);
    for (int i = 0; i < length; ++i) text += char('a' + rng() % 26);
    text += ' ';
  }
  text.resize(size);
  return text;
}

const int kRounds = 40;
const double kBatchSeconds = 0.005;

// Seconds taken to log text count times through filter (null: none).
double batchSeconds(const std::string& text, int count, plat::LogTextFilter filter) {
  plat::setLogTextFilter(filter);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) benchLog.info("%s", text.c_str());
  std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  plat::setLogTextFilter(nullptr);
  return taken.count();
}

// Messages per batch: the fewest (a power of two) that keep the bare path
// busy kBatchSeconds.
int batchCount(const std::string& text) {
  int count = 1;
  while (batchSeconds(text, count, nullptr) < kBatchSeconds) count *= 2;
  return count;
}

// The value a fraction of the way through values once sorted (0.5: the
// median).
double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[size_t(fraction * double(values.size() - 1) + 0.5)];
}

struct Result {
  double bareMicros, filteredMicros;  // per message, median batch
  double ratio, ratioLow, ratioHigh;  // median, middle half of the rounds
};

Result measure(const std::string& text) {
  const plat::LogTextFilter filter = &io::redactAddressesIn;
  int count = batchCount(text);
  batchSeconds(text, count, filter);  // warms the filtered path as batchCount did the bare one
  std::vector<double> bare, filtered, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double b, f;
    if (round % 2 == 0) {
      b = batchSeconds(text, count, nullptr);
      f = batchSeconds(text, count, filter);
    } else {
      f = batchSeconds(text, count, filter);
      b = batchSeconds(text, count, nullptr);
    }
    bare.push_back(b);
    filtered.push_back(f);
    ratios.push_back(f / b);
  }
  double perMessage = 1e6 / count;
  return {quantile(bare, 0.5) * perMessage, quantile(filtered, 0.5) * perMessage,
          quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75)};
}

}  // namespace

int main() {
  NullDest dest;
  plat::setLogOverride("LogBench:benchnull:100");
  plat::initLogging();
  printf("message  bare us/msg  filtered us/msg  filtered/bare (middle half)\n");
  std::vector<Result> results;
  for (int kib : kSizesKiB) {
    Result r = measure(messageOf(size_t(kib) * 1024));
    printf("%4d KiB %12.2f %16.2f  %12.2fx (%.2f-%.2f)\n", kib, r.bareMicros, r.filteredMicros,
           r.ratio, r.ratioLow, r.ratioHigh);
    fflush(stdout);
    results.push_back(r);
  }
  plat::setLogOverride(nullptr);
  for (size_t i = 0; i < results.size(); ++i) {
    double ratio = results[i].ratio;
    printf("  goal: filtered / bare log path, %d KiB message %.2fx <= 1.50x: %s\n", kSizesKiB[i],
           ratio, ratio <= 1.5 ? "met" : "NOT met");
  }
  return 0;
}
