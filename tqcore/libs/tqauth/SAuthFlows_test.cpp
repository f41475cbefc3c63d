/*
 * Tests the flow list's narrowing, queries and binary form. sample() has an empty flow in the
 * middle, describe() prints flows as "[idname ]" groups for exact comparison, and hexOf serializes
 * to a memory stream and prints the bytes as lower-case hex.
 */
#include "tqcore/libs/tqauth/SAuthFlows.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace tqauth {
namespace {

SAuthStep step(unsigned id, const char* name) { return SAuthStep{id, plat::String(name)}; }

// [(1, A), (2, B)], [], [(2, B)]
SAuthFlows sample() {
  SAuthFlows f;
  f.flows.push_back({step(1, "A"), step(2, "B")});
  f.flows.push_back({});
  f.flows.push_back({step(2, "B")});
  return f;
}

std::string describe(const SAuthFlows& f) {
  std::string out;
  for (const SAuthFlow& flow : f.flows) {
    out += "[";
    // Each step prints as its id, its name and a space, so [(1, A)] is "[1A ]".
    for (const SAuthStep& s : flow) out += std::to_string(s.id) + s.name.str() + " ";
    out += "]";
  }
  return out;
}

std::string hexOf(SAuthFlows& f) {
  rdr::MemOutStream out;
  f.serialize(out);
  std::string hex;
  char b[3];
  for (int i = 0; i < out.length(); i++) {
    // %02x keeps two digits per byte, so 1 prints as "01".
    snprintf(b, sizeof b, "%02x", out.data()[i]);
    hex += b;
  }
  return hex;
}

TEST(SAuthFlows, CompleteStepNarrowsTheFlows) {
  SAuthFlows f;
  f.flows.push_back({step(1, "A"), step(2, "B")});
  f.flows.push_back({step(2, "B")});
  // A copy, so both completions start from the same two flows.
  SAuthFlows first = f;
  first.completeStep(1, "A");
  EXPECT_EQ("[2B ]", describe(first));
  // (2, B) is the first step only of the second flow, which is left empty; the first flow is
  // dropped.
  f.completeStep(2, "B");
  EXPECT_EQ("[]", describe(f));
  // Passing a step when a flow is already complete is a misuse.
  EXPECT_THROW(f.completeStep(2, "B"), plat::AssertionFail);
}

TEST(SAuthFlows, Queries) {
  SAuthFlows f = sample();
  plat::CStrVector next = f.nextStepNames();
  ASSERT_EQ(2u, next.size());
  EXPECT_STREQ("A", next[0]);
  EXPECT_STREQ("B", next[1]);
  // Only the third flow starts with id 2; the empty flow is skipped.
  EXPECT_EQ(1u, f.nextStepNames(2).size());
  EXPECT_TRUE(f.containsId(2));
  EXPECT_FALSE(f.containsId(3));
  EXPECT_TRUE(f.containsName("B"));
  EXPECT_FALSE(f.containsName("b"));
  EXPECT_FALSE(f.containsName(nullptr));
  EXPECT_EQ((std::set<std::string>{"A", "B"}), f.methodNames());
  f.removeFlowsUsing({});
  EXPECT_EQ(3u, f.flows.size());
  // Both non-empty flows use id 2, leaving just the empty flow.
  f.removeFlowsUsing({2});
  EXPECT_EQ("[]", describe(f));
}

TEST(SAuthFlows, BinaryFormRoundTrips) {
  SAuthFlows none;
  none.flows.push_back({step(1, "None")});
  EXPECT_EQ("0001" "0001" "0001" "04" "4e6f6e65", hexOf(none));
  SAuthFlows f = sample();
  std::string hex = hexOf(f);
  // Three flows: two steps (1, "A") and (2, "B"), then none, then one step (2, "B"), each name
  // written as a length byte and its bytes.
  EXPECT_EQ("0003" "0002" "0001" "0141" "0002" "0142" "0000" "0001" "0002" "0142", hex);
  rdr::MemOutStream out;
  f.serialize(out);
  SAuthFlows back;
  // A stale flow that deserialize must clear.
  back.flows.push_back({step(9, "old")});
  rdr::MemInStream in(out.data(), out.length());
  back.deserialize(in);
  EXPECT_EQ(describe(f), describe(back));

  SAuthFlows empty;
  EXPECT_EQ("0000", hexOf(empty));
}

TEST(SAuthFlows, LongNamesAreCutAndLimitsRefusedBeforeWriting) {
  SAuthFlows f;
  // 300 bytes of name go in; the round trip shows only 255 come back.
  f.flows.push_back({step(7, std::string(300, 'n').c_str())});
  rdr::MemOutStream out;
  f.serialize(out);
  SAuthFlows back;
  rdr::MemInStream in(out.data(), out.length());
  back.deserialize(in);
  EXPECT_EQ(std::string(255, 'n'), back.flows[0][0].name.str());

  SAuthFlows tooManySteps;
  tooManySteps.flows.push_back({});
  // The oversized flow is second, so the check must pass flow 0 before refusing.
  tooManySteps.flows.push_back(SAuthFlow(65536, step(1, "x")));
  rdr::MemOutStream refused;
  try {
    tooManySteps.serialize(refused);
    FAIL();
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ("i.size() < 65536", e.expression());
  }
  // Nothing was written before the refusal.
  EXPECT_EQ(0, refused.length());
  SAuthFlows tooManyFlows;
  // 65536 empty flows trip the flow-count check.
  tooManyFlows.flows.resize(65536);
  EXPECT_THROW(tooManyFlows.serialize(refused), plat::AssertionFail);
  EXPECT_EQ(0, refused.length());
}

TEST(SAuthFlows, ShortInputKeepsTheFlowsReadSoFar) {
  // Two flows announced: the first is (1, "A"); the second claims one step but ends after its id,
  // before the name.
  const uint8_t bytes[] = {0, 2, 0, 1, 0, 1, 1, 'A', 0, 1, 0, 2};
  SAuthFlows f;
  rdr::MemInStream in(bytes, sizeof bytes);
  EXPECT_THROW(f.deserialize(in), rdr::EndOfStream);
  // Only the completed first flow survives.
  EXPECT_EQ("[1A ]", describe(f));
}

}  // namespace
}  // namespace tqauth
