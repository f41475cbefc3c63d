// Small pieces the wizard's pages share: spacers in design units and the
// centred markup of a page's headline texts.
#pragma once

#include <string>

namespace mui {
class MuContainer;
class MuSpacer;
}  // namespace mui

namespace tqSetup {

// A spacer of width by height design units (scaled with "ppmm") in parent.
mui::MuSpacer* addSpacer(mui::MuContainer* parent, int width, int height);
// "<div style=\"text-align:center\">" with text (plain, encoded) at size and
// weight, then "</div>".
std::string centredText(const char* text, int size, int weight);

}  // namespace tqSetup
