/*
 * Exercises the shared defaults: the singleton is stable, and a domain round-trips a string and an
 * array. A second set replaces rather than merges, removing the domain empties it even when
 * repeated, and synchronize counts its calls.
 */
#include <Foundation/NSUserDefaults.h>

#include <gtest/gtest.h>

namespace {

TEST(NSUserDefaults, VolatileDomainsAreRecorded) {
  NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
  EXPECT_EQ(d, NSUserDefaults::standardUserDefaults());
  d->setVolatileDomain({{"AppleLocale", std::string("fr_FR")},
                        {"AppleLanguages", std::vector<std::string>{"fr_FR", "en_US"}}},
                       "TestDomain");
  NSUserDefaultsDictionary got = d->volatileDomainForName("TestDomain");
  EXPECT_EQ(std::get<std::string>(got["AppleLocale"]), "fr_FR");
  EXPECT_EQ(std::get<std::vector<std::string>>(got["AppleLanguages"]).size(), 2u);

  d->setVolatileDomain({{"AppleLocale", std::string("de_DE")}}, "TestDomain");
  EXPECT_EQ(d->volatileDomainForName("TestDomain").size(), 1u);
  d->removeVolatileDomainForName("TestDomain");
  EXPECT_TRUE(d->volatileDomainForName("TestDomain").empty());
  d->removeVolatileDomainForName("TestDomain");  // absent: nothing happens
  // Compared with the earlier count, since the shared object may already have been synchronized
  // elsewhere in the same process.
  int before = d->synchronizeCount();
  EXPECT_TRUE(d->synchronize());
  EXPECT_EQ(d->synchronizeCount(), before + 1);
}

}  // namespace
