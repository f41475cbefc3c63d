// Throughput of plat::Regex: typical patterns (a host name, a version
// number, an e-mail-like address) searched through 1 MiB of text for every
// match, beside std::regex (ECMAScript) on the same text; and the pattern
// (a|aa)*b against 20000 "a", which makes a backtracking matcher take
// exponential time and this one linear time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

// GCC 12 warns about its own <regex> internals when they are instantiated
// here (a known false maybe-uninitialized report).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

#include "tqcore/base/plat/Regex.h"

namespace {

const char* const kPatterns[] = {
    "[a-z0-9-]+(\\.[a-z0-9-]+)+\\.(com|net|org)",  // host name
    "\\d+\\.\\d+\\.\\d+",                          // version number
    "[\\w.+-]+@[\\w-]+\\.[a-z]+",                  // e-mail-like
};

// 1 MiB of lower-case words and spaces with a few host names, versions and
// addresses among them.
const std::string& sampleText() {
  static const std::string text = [] {
    std::mt19937 rng(42);
    std::string s;
    const char* extras[] = {" www.example.com ", " release 12.4.1 ", " mail anna.b+x@host-1.org ",
                            " cdn.files.tq.net "};
    while (s.size() < (1u << 20)) {
      if (rng() % 50 == 0) {
        s += extras[rng() % 4];
        continue;
      }
      int len = 2 + rng() % 8;
      for (int i = 0; i < len; ++i) s += char('a' + rng() % 26);
      s += rng() % 12 == 0 ? '\n' : ' ';
    }
    s.resize(1u << 20);
    return s;
  }();
  return text;
}

void setMBps(benchmark::State& state, size_t bytesPerIteration) {
  double bytes = double(state.iterations()) * double(bytesPerIteration);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_PlatRegexAllMatches(benchmark::State& state) {
  plat::RegexPtr re = plat::Regex::compile(kPatterns[state.range(0)]);
  const std::string& text = sampleText();
  const char* end = text.c_str() + text.size();
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    const char* p = text.c_str();
    for (;;) {
      const char* matchEnd = end;
      const char* m = re->exec(p, &matchEnd, nullptr, nullptr, 0);
      if (!m) break;
      ++matches;
      p = matchEnd > m ? matchEnd : m + 1;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = double(matches);
  setMBps(state, text.size());
}
BENCHMARK(BM_PlatRegexAllMatches)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_StdRegexAllMatches(benchmark::State& state) {
  std::regex re(kPatterns[state.range(0)], std::regex::ECMAScript);
  const std::string& text = sampleText();
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), re), none; it != none; ++it) ++matches;
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = double(matches);
  setMBps(state, text.size());
}
BENCHMARK(BM_StdRegexAllMatches)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A backtracking matcher never finishes this one; std::regex is not run.
void BM_PlatRegexNoBlowUp(benchmark::State& state) {
  plat::RegexPtr re = plat::Regex::compile("(a|aa)*b");
  std::string text(20000, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(re->search(text.c_str()));
}
BENCHMARK(BM_PlatRegexNoBlowUp)->Unit(benchmark::kMillisecond);

}  // namespace
