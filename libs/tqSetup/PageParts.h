// Small pieces the wizard's pages share: spacers in design units, the
// centred markup of a page's headline texts and the room a page keeps from
// the window's edges.
#pragma once

#include <string>

namespace mui {
class MuContainer;
class MuDialog;
class MuSpacer;
}  // namespace mui

namespace tqSetup {

// A spacer of width by height design units (scaled with "ppmm") in parent.
mui::MuSpacer* addSpacer(mui::MuContainer* parent, int width, int height);
// "<div style=\"text-align:center\">" with text (plain, encoded) at size and
// weight, then "</div>".
std::string centredText(const char* text, int size, int weight);
// How far a page keeps its texts from its own edges, so that they stand
// margin design units from the window's: the dialog's margin around the
// page gives the rest. Never below 0.
int insetFromWindow(const mui::MuDialog* dialog, int margin);

}  // namespace tqSetup
