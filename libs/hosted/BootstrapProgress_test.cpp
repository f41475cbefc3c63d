/*
 * Tests the ordering, pruning and preference rules of BootstrapProgress. The configurations are
 * unsigned ones built by config, and drain takes every queued Bootstrap URI in order. The last
 * test also sets the global Discovery override for one addConfig call and clears it again.
 */
#include "libs/hosted/BootstrapProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"

using hosted::BootstrapConfig;
using hosted::BootstrapProgress;
using hosted::test::BootstrapContents;

namespace {

// Every configuration has a back-off of 77 seconds, which is checked after addConfig.
BootstrapConfig config(std::vector<std::string> bases, int count,
                       std::string discovery = "https://d.example/x") {
  BootstrapContents contents;
  contents.bootstrapUris = bases;
  contents.configCount = count;
  contents.discoveryUri = discovery;
  contents.maxBackoffSecs = 77;
  plat::MBuf<unsigned char> doc = hosted::test::makeBootstrapBed(contents);
  return BootstrapConfig(doc.data(), doc.length(), nullptr, nullptr, false);
}

std::vector<std::string> drain(BootstrapProgress& p, const char* preferred = nullptr) {
  std::vector<std::string> out;
  while (p.hasBootstrap()) out.push_back(p.nextBootstrap(preferred));
  return out;
}

TEST(BootstrapProgress, OrderIsAShuffleThatRepeatsForTheSameSeed) {
  BootstrapConfig c = config({"https://a/b", "https://c/b", "http://e/b"}, 3);
  BootstrapProgress one("host-1"), again("host-1"), other("host-2");
  one.addConfig(c);
  again.addConfig(c);
  other.addConfig(c);
  EXPECT_EQ(77u, one.maxBackoffSecs());
  std::vector<std::string> order = drain(one);
  // Three bases times three slots give nine URIs.
  EXPECT_EQ(9u, order.size());
  EXPECT_EQ(order, drain(again));
  // A different seed text gives a different order.
  EXPECT_NE(order, drain(other));
  std::vector<std::string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ((std::vector<std::string>{"http://e/b/0", "http://e/b/1", "http://e/b/2", "https://a/b/0",
                                      "https://a/b/1", "https://a/b/2", "https://c/b/0",
                                      "https://c/b/1", "https://c/b/2"}),
            sorted);

  // The free shuffle: the same permutation for the same seed, nothing
  // outside the range touched.
  std::vector<int> a{0, 1, 2, 3, 4, 5, 6, 7}, b = a;
  // Shuffles indexes 2 to 7 only, so 0 and 1 must stay in place.
  BootstrapProgress::shuffle(a, 2, 8, 42);
  BootstrapProgress::shuffle(b, 2, 8, 42);
  EXPECT_EQ(a, b);
  EXPECT_EQ(0, a[0]);
  EXPECT_EQ(1, a[1]);
  EXPECT_NE((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), a);
}

TEST(BootstrapProgress, BlacklistDiscardAndPreference) {
  BootstrapProgress p("seed");
  p.addConfig(config({"https://a/b", "https://c/b"}, 3));
  std::string first = p.nextBootstrap(nullptr);
  std::string base = first.substr(0, first.rfind('/'));
  // There are six entries. Taking one and blacklisting its server removes that server's two other
  // slots, leaving the other server's three.
  p.blacklistCurrent();
  std::vector<std::string> rest = drain(p);
  EXPECT_EQ(3u, rest.size());
  for (const std::string& u : rest) EXPECT_NE(base, u.substr(0, u.rfind('/'))) << u;

  // After an answer, the other server's entry of the same slot is skipped.
  BootstrapProgress q("seed");
  // Two bases with two slots each; after discardSiblings, the other server's entry for the taken
  // slot is gone.
  q.addConfig(config({"https://a/b", "https://c/b"}, 2));
  std::string got = q.nextBootstrap(nullptr);
  q.discardSiblings();
  std::string slot = got.substr(got.rfind('/'));
  for (const std::string& u : drain(q)) EXPECT_NE(slot, u.substr(u.rfind('/'))) << u;

  // A preferred URI of the newest generation is taken first; one of an older
  // generation is not moved forward. Used URIs are not added again.
  BootstrapProgress r("seed");
  r.addConfig(config({"https://old/b"}, 2));
  r.addConfig(config({"https://new/b"}, 2));
  EXPECT_EQ(0u, std::string(r.nextBootstrap("https://old/b/1")).find("https://new/b/"));
  const char* newest = r.nextBootstrap(nullptr);
  EXPECT_EQ(0u, std::string(newest).find("https://new/b/"));
  std::string preferred = "https://old/b/1";
  // Now the last entry is of the old generation, so the preferred old/b/1 is swapped to the back
  // and taken.
  EXPECT_EQ(preferred, r.nextBootstrap(preferred.c_str()));
  // old/b/1 is used and refused, while old/b/0 is still queued; it is moved and becomes the only
  // entry left.
  r.addConfig(config({"https://old/b"}, 2));
  EXPECT_EQ((std::vector<std::string>{"https://old/b/0"}), drain(r));
}

TEST(BootstrapProgress, DiscoveryUrisAndTheOverride) {
  BootstrapProgress p("seed");
  p.addConfig(config({"https://a/b"}, 1, "https://d1/x"));
  p.addConfig(config({"https://a/b"}, 1, "https://d2/x"));
  // d2 was added last, so it is taken first.
  EXPECT_STREQ("https://d2/x", p.nextDiscovery());
  p.addConfig(config({"https://a/b"}, 1, "https://d2/x"));
  // Re-adding the used d2 is refused, which leaves d1.
  EXPECT_STREQ("https://d1/x", p.nextDiscovery());
  EXPECT_FALSE(p.hasDiscovery());

  plat::ConfigParameter* param =
      plat::Configuration::global().findParam("_HostedDiscoveryOverride", true);
  ASSERT_NE(nullptr, param);
  // The override is set only around one addConfig call and cleared afterwards, because it is a
  // global setting shared with other tests.
  ASSERT_TRUE(param->setParam("https://override/d", 50));
  BootstrapProgress q("seed");
  q.addConfig(config({"https://a/b"}, 1, "https://d1/x"));
  param->setParam("", 50);
  // With the override set, no Bootstrap URIs are queued and the override is the only Discovery
  // URI.
  EXPECT_FALSE(q.hasBootstrap());
  EXPECT_STREQ("https://override/d", q.nextDiscovery());
  EXPECT_FALSE(q.hasDiscovery());
}

}  // namespace
