// The Bootstrap and Discovery URIs still to try, in a shuffled order that
// repeats for the same seed text, and those already used or blacklisted.
// Lists are taken from the back, so the newest configuration's URIs come
// first.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapConfig.h"
#include "tqcore/base/rdr/PseudoRandomStream.h"

namespace hosted {

class BootstrapProgress {
public:
  explicit BootstrapProgress(const char* seedText);

  // Adds the URIs of a configuration (or the Discovery override alone).
  void addConfig(const BootstrapConfig& config);
  // The next Bootstrap URI; preferred (may be null) is taken first when it is
  // among the entries of the newest generation. An empty list is a fatal
  // assertion.
  const char* nextBootstrap(const char* preferred);
  const char* nextDiscovery();
  // Skips every other index of the server that just failed.
  void blacklistCurrent();
  // Skips the other servers of the configuration slot that just answered.
  void discardSiblings();

  bool hasBootstrap() const { return !bootstrapToTry_.empty(); }
  bool hasDiscovery() const { return !discoveryToTry_.empty(); }
  uint32_t maxBackoffSecs() const { return maxBackoffSecs_; }
  const char* currentBootstrap() const { return currentBootstrap_.c_str(); }
  const char* currentDiscovery() const { return currentDiscovery_.c_str(); }

  // Shuffles items[begin, end) by a fresh stream of seed: for k from 1, swap
  // k with a uniform j in 0..k.
  template <typename T>
  static void shuffle(std::vector<T>& items, size_t begin, size_t end, uint64_t seed);
  // The same with the next numbers of random.
  template <typename T>
  static void shuffleWith(std::vector<T>& items, size_t begin, size_t end, rdr::InStream& random);

private:
  struct Entry {
    std::string uri;
    uint32_t index;
    uint32_t generation;
  };
  bool addDiscovery(const std::string& uri);
  bool addBootstrap(const std::string& uri, uint32_t index);

  uint64_t seed_;
  std::string currentBootstrap_;
  int32_t currentIndex_ = -1;
  std::string currentDiscovery_;
  std::vector<Entry> bootstrapToTry_;
  std::vector<std::string> discoveryToTry_;
  std::set<std::string> usedBootstrap_;
  std::set<std::string> usedDiscovery_;
  uint32_t maxBackoffSecs_ = 0xffffffffu;
  uint32_t generation_ = 0;
};


template <typename T>
void BootstrapProgress::shuffleWith(std::vector<T>& items, size_t begin, size_t end,
                                    rdr::InStream& random) {
  if (end <= begin + 1) return;
  size_t n = end - begin;
  for (size_t k = 1; k < n; k++) {
    size_t j = random.readUniformU32(uint32_t(k + 1));
    std::swap(items[begin + k], items[begin + j]);
  }
}

template <typename T>
void BootstrapProgress::shuffle(std::vector<T>& items, size_t begin, size_t end, uint64_t seed) {
  rdr::PseudoRandomStream random(seed, true);
  shuffleWith(items, begin, end, random);
}

}  // namespace hosted
