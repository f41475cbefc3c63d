/*
 * Tests of SecretScan: a scan over the password and the ticket, with the user "e2e", runs over
 * texts that hold them in each form it knows, and found() turns the hits into "name how;" text to
 * compare. Other tests check a hit's index, byte and wording, and that values too short for
 * windows are matched only whole.
 */
#include "tests/e2e/SecretScan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tqcore/base/plat/Base64.h"

namespace {

using e2e::SecretScan;

// 24 random characters after its prefix, as the stage's own secrets have.
const std::string Password = "pw-3f9a1c77e0b24d6a8c5e1f02";
// One whose Base64 has a "+" or "/" in every four characters at each
// alignment, which the URL-safe alphabet writes "-" and "_": no piece of
// the standard one is in it.
const std::string Ticket = "tkt-~>?~>?~>?~>?~>?~>?~>?~>?";

std::string base64(const std::string& text, bool urlSafe = false) {
  return plat::base64Encode(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), urlSafe).str();
}

// The cast to unsigned char keeps bytes from 0x80 on out of toupper as negative values.
std::string upper(std::string text) {
  for (char& c : text) c = char(toupper(static_cast<unsigned char>(c)));
  return text;
}

// find() sorts hits by secret index, so the expected strings name the password before the ticket;
// no hit gives "".
std::string found(const SecretScan& scan, const std::string& text) {
  std::string out;
  for (const SecretScan::Hit& hit : scan.find(text)) out += scan.name(hit.secret) + " " + hit.how + ";";
  return out;
}

TEST(e2e_SecretScan, FindsEveryFormOfASecret) {
  SecretScan scan({{"the password", Password}, {"the ticket", Ticket}}, {"e2e"});
  // Password has 27 characters, so half is 13: the halves keep 13 and 14 characters together, each
  // at least PieceLength, and either one alone is a piece.
  size_t half = Password.size() / 2;
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"exact", "GET /x?pw=" + Password + " HTTP/1.1\n", "the password itself;"},
      {"upper case", "Password: " + upper(Password) + "\n", "the password itself;"},
      {"mixed case among bytes beyond ASCII", "\xc3\x89" + upper(Password.substr(0, 14)) + Password.substr(14) + "\xff",
       "the password itself;"},
      {"Base64 alone", "X-Secret: " + base64(Password) + "\n", "the password in Base64;"},
      {"Base64 inside a longer Base64 text, second place", base64("a" + Password + "bc"), "the password in Base64;"},
      {"Base64 inside a longer Base64 text, third place", base64("ab" + Password + "c"), "the password in Base64;"},
      {"Base64 in the URL-safe alphabet", "t=" + base64(Ticket, true), "the ticket in Base64;"},
      {"Basic pair", "Authorization: Basic " + base64("e2e:" + Password) + "\r\n", "the password in Basic credentials;"},
      {"first half", "pw " + Password.substr(0, half) + "...\n", "the password a piece of it;"},
      {"split over two lines", Password.substr(0, half) + "\n" + Password.substr(half) + "\n",
       "the password a piece of it;"},
      {"a 12-character piece", "..." + Password.substr(9, 12) + "...", "the password a piece of it;"},
      {"a piece of the Base64", base64(Password).substr(3, 12), "the password a piece of it in Base64;"},
      {"both", Ticket + " " + Password, "the password itself;the ticket itself;"},
      // Nothing of either: other values of the same shape, an 11-character
      // piece, and their Base64.
      {"an unrelated file",
       "pw-0123456789abcdef01234567 tkt-0123456789abcdef01234567 " + Password.substr(0, 11) + " " +
           Password.substr(13, 11) + " " + base64("e2e:pw-0000000000000000") + "\n" +
           "2026-12-15 13:00:00 Download: GET https://127.0.0.1/ok/a.pkg (password <redacted>)\n",
       ""},
  };
  // Each case's what goes with its failure, so a failing form is named; the split case expects one
  // hit, since a secret once seen is not recorded again.
  for (const Case& c : cases) EXPECT_EQ(c.expected, found(scan, c.text)) << c.what;
}

TEST(e2e_SecretScan, SaysWhereAndNeverPrintsTheValue) {
  SecretScan scan({{"the password", Password}}, {});
  std::string text = std::string(1000, 'x') + upper(Password.substr(4, 14)) + std::string(5000, 'y');
  std::vector<SecretScan::Hit> hits = scan.find(text);
  ASSERT_EQ(1u, hits.size());
  EXPECT_EQ(0u, hits[0].secret);
  // The 14 characters from Password[4] begin at byte 1000, a multiple of Stride; matching back
  // stops at the 'x' before them, so the hit starts exactly there.
  EXPECT_EQ(1000u, hits[0].at);
  EXPECT_EQ("a piece of it", hits[0].how);
  // Too short for a piece, and nothing at all.
  EXPECT_TRUE(scan.find(Password.substr(0, 11)).empty());
  // Empty text: the window loop never runs and std::search finds nothing.
  EXPECT_TRUE(scan.find("").empty());
}

TEST(e2e_SecretScan, ShortValuesAreSearchedWhole) {
  SecretScan scan({{"the state", "Ab-9_xQ"}, {"nothing", ""}}, {});
  // "Ab-9_xQ" has 7 characters, under ShortestWindowed, so it is searched whole, ignoring case;
  // the empty value gets no form but keeps its index.
  EXPECT_EQ("the state itself;", found(scan, "state=aB-9_Xq&x=1"));
  // Six of its seven characters: short forms have no pieces, so nothing is found.
  EXPECT_EQ("", found(scan, "state=Ab-9_x"));
}

}  // namespace
