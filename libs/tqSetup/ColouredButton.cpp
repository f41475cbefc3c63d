/*
 * Gives each button colour a background image and text colour from a two-row table. The button
 * keeps its colour, so setEnabled can switch between that colour's look and the shared grey
 * disabled look. The look is set in the constructor and redone by every setEnabled call.
 */
#include "libs/tqSetup/ColouredButton.h"

#include "libs/tqSetup/TqSetupTranslations.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

namespace {

struct ColourRow {
  const char* image;
  const char* text;
};
// Row 0 is used for Blue and row 1 for White.
const ColourRow kColours[] = {{"bluebtnbg", "white"}, {"whitebtnbg", "#288cf4"}};

// Any value other than White falls to row 0, the blue look.
const ColourRow& rowOf(uint32_t colour) { return kColours[colour == ColouredButton::White ? 1 : 0]; }

// A namespace-scope initialiser, so registration runs during static initialisation; the value
// itself is never read.
[[maybe_unused]] const intptr_t registered = registerTranslations(intptr_t(0));

}  // namespace

const char* const ColouredButton::DisabledImage = "graybtnbg";
const char* const ColouredButton::DisabledText = "#5f6670";

const char* ColouredButton::imageOf(uint32_t colour) { return rowOf(colour).image; }

ColouredButton::ColouredButton(uint32_t colour, mui::MuContainer* parent, const char* name,
                               const char* label)
    : colour_(colour), button_(mui::MuButton::create(parent, name, label, mui::MuButton::Custom, 0)) {
  button_->setImage(imageOf(colour_), nullptr, 0);
  button_->setEnabled(true);
  // The same margins on both sides, converted from design units by Mui::scaled.
  button_->setImageMargins(mui::Point{mui::Mui::scaled(30), mui::Mui::scaled(10)},
                           mui::Point{mui::Mui::scaled(30), mui::Mui::scaled(10)});
  plat::Markup::Style style;
  style.size = 140;
  style.weight = 700;
  style.colour = plat::String(rowOf(colour_).text);
  button_->setStyle(style);
}

void ColouredButton::setEnabled(bool enabled) {
  // Image and text colour are switched before the enabled flag, so the button never shows the
  // enabled flag with the other state's look.
  button_->setImage(enabled ? imageOf(colour_) : DisabledImage, nullptr, 0);
  button_->setTextColour(enabled ? rowOf(colour_).text : DisabledText);
  button_->setEnabled(enabled);
}

}  // namespace tqSetup
