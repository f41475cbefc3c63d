/*
 * Keeps a server's authentication requirements as alternative flows of steps and narrows them as
 * the client passes steps. The queries scan every step of every flow, completeStep keeps only the
 * flows whose first step matched, and serialize and deserialize write and read the counted binary
 * form.
 */
#include "tqcore/libs/tqauth/SAuthFlows.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace tqauth {

bool SAuthFlows::containsId(unsigned id) const {
  for (const SAuthFlow& flow : flows)
    for (const SAuthStep& step : flow)
      if (step.id == id) return true;
  return false;
}

bool SAuthFlows::containsName(const char* name) const {
  for (const SAuthFlow& flow : flows)
    for (const SAuthStep& step : flow)
      if (plat::strCmp(step.name.get(), name) == 0) return true;
  return false;
}

void SAuthFlows::removeFlowsUsing(const std::vector<unsigned>& ids) {
  flows.erase(std::remove_if(flows.begin(), flows.end(),
                             [&](const SAuthFlow& flow) {
                               for (const SAuthStep& step : flow)
                                 if (std::find(ids.begin(), ids.end(), step.id) != ids.end()) return true;
                               return false;
                             }),
              flows.end());
}

std::set<std::string> SAuthFlows::methodNames() const {
  std::set<std::string> names;
  for (const SAuthFlow& flow : flows)
    for (const SAuthStep& step : flow) names.insert(step.name.str());
  return names;
}

plat::CStrVector SAuthFlows::nextStepNames(uint32_t id) const {
  plat::CStrVector names;
  for (const SAuthFlow& flow : flows) {
    // Finished flows offer no next step and are skipped.
    if (flow.empty()) continue;
    // AnyMethod is the largest uint32_t, so it cannot clash with an id read from the 16-bit binary
    // form.
    if (id == AnyMethod || flow.front().id == id) names.add(flow.front().name.get());
  }
  return names;
}

void SAuthFlows::completeStep(unsigned id, const char* name) {
  // Checked before anything changes, so a misuse throws with the flows untouched.
  for (const SAuthFlow& flow : flows) PLAT_ASSERT_THROW(!flow.empty());
  std::vector<SAuthFlow> kept;
  for (SAuthFlow& flow : flows) {
    // Both id and name must match. Example: flows [(1,A),(2,B)] and [(2,B)] after (1,A) leave only
    // [(2,B)], since the second flow did not start with it.
    if (flow.front().id == id && plat::strCmp(flow.front().name.get(), name) == 0) {
      flow.erase(flow.begin());
      kept.push_back(std::move(flow));
    }
  }
  flows = std::move(kept);
}

void SAuthFlows::serialize(rdr::OutStream& out) {
  // Both limits are checked over the whole list before the first byte is written, so a refused
  // list leaves out untouched.
  if (!(flows.size() < 65536)) throw PLAT_ASSERTION("size() < 65536");
  for (const SAuthFlow& i : flows)
    if (!(i.size() < 65536)) throw PLAT_ASSERTION("i.size() < 65536");
  out.writeU16(uint16_t(flows.size()));
  for (const SAuthFlow& flow : flows) {
    out.writeU16(uint16_t(flow.size()));
    for (const SAuthStep& step : flow) {
      // Only the id's low 16 bits are written.
      out.writeU16(uint16_t(step.id));
      out.writeShortString(step.name.get());
    }
  }
}

void SAuthFlows::deserialize(rdr::InStream& in) {
  // Cleared first, so an input that ends early leaves only the flows finished so far; a partly
  // read flow is lost, since it is pushed only after all its steps.
  flows.clear();
  unsigned count = in.readU16();
  for (unsigned f = 0; f < count; f++) {
    unsigned steps = in.readU16();
    SAuthFlow flow;
    for (unsigned s = 0; s < steps; s++) {
      SAuthStep step;
      step.id = in.readU16();
      in.readShortString(step.name, true);
      flow.push_back(std::move(step));
    }
    flows.push_back(std::move(flow));
  }
}

}  // namespace tqauth
