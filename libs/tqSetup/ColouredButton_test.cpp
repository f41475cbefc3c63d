// The wizard's coloured buttons on the headless back-end.
#include "libs/tqSetup/ColouredButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace tqSetup {
namespace {

// The contrast ratio of two colours "#rrggbb" by their relative luminance
// (WCAG 2): 1 for equal colours, 21 for black on white.
double contrast(const std::string& a, const std::string& b) {
  // Relative luminance: each channel is read from two hex digits after the '#', linearised, and
  // weighted.
  auto luminance = [](const std::string& colour) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; i++) {
      // For "#288cf4" the red digits "28" give 40 / 255 = 0.157.
      double c = std::stoi(colour.substr(1 + 2 * size_t(i), 2), nullptr, 16) / 255.0;
      // Below the 0.03928 threshold the curve is linear. Above it, 0.157 becomes ((0.157 + 0.055)
      // / 1.055)^2.4, about 0.021.
      c = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      sum += weights[i] * c;
    }
    return sum;
  };
  double la = luminance(a), lb = luminance(b);
  // The larger luminance goes on top, so the ratio is never below 1. The 0.05 added to each side
  // keeps black from dividing by zero.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ColouredButton, DisabledLooksGreyAndEnablingRestoresTheColour) {
  // Sets 4 pixels per mm for this scope, which fixes the scaled margins checked below.
  mui::test::PpmmSetting ppmm(4);
  mui::test::HeadlessToolkit toolkit;
  std::unique_ptr<mui::MuDialog> dialog = toolkit.dialog();
  // The layout is named "page", so each button's path starts with "page/".
  mui::MuLayout* layout = mui::MuLayout::create(dialog.get(), "page", 0);
  ColouredButton blue(ColouredButton::Blue, layout, "blue", "Install");
  ColouredButton white(ColouredButton::White, layout, "white", "Back");
  auto image = [](const ColouredButton& b) {
    // The headless button class is the only place the current background image name can be read.
    return static_cast<mui::MuButtonHeadless*>(b.button())->getImageName(0);
  };

  EXPECT_EQ("bluebtnbg", image(blue));
  EXPECT_EQ("whitebtnbg", image(white));
  EXPECT_EQ(uint32_t(mui::MuButton::Custom), blue.button()->getStyle());
  // substr(5) strips the five characters of "page/".
  EXPECT_EQ("blue", std::string(blue.button()->getPath().str()).substr(5));
  // 30 x 10 design units at ppmm 4: (4 x 30 + 4) / 8 = 15, (4 x 10 + 4) / 8 = 5.
  EXPECT_EQ(15, blue.button()->getImageLeading().x);
  EXPECT_EQ(5, blue.button()->getImageTrailing().y);
  const plat::Markup::Style* style = white.button()->getOwnStyle();
  ASSERT_TRUE(style);
  EXPECT_EQ(140, style->size);
  EXPECT_EQ(700, style->weight);
  EXPECT_STREQ("#288cf4", style->colour.str());
  EXPECT_STREQ("white", blue.button()->getOwnStyle()->colour.str());
  // The constructor sets only size, weight and colour, leaving the style's background empty.
  EXPECT_FALSE(style->background.get());

  blue.setEnabled(false);
  white.setEnabled(false);
  EXPECT_EQ("graybtnbg", image(blue));
  EXPECT_EQ("graybtnbg", image(white));
  // Legible on the grey a disabled button shows (at least 3:1), and unlike
  // either enabled colour.
  for (const ColouredButton* b : {&blue, &white}) {
    const char* text = b->button()->getOwnStyle()->colour.str();
    EXPECT_STREQ(ColouredButton::DisabledText, text);
    // Both disabled buttons must read at 3:1 or better against #d3d6db, the grey as a disabled
    // button is drawn.
    EXPECT_GE(contrast(text, "#d3d6db"), 3.0) << text;
  }
  EXPECT_FALSE(blue.button()->isEnabled());
  // A click sent to the disabled button is expected to answer 0.
  EXPECT_EQ(0, blue.button()->performCommand("click", nullptr));

  // Re-enabling must bring back each button's own colour, taken from its stored colour.
  blue.setEnabled(true);
  white.setEnabled(true);
  EXPECT_EQ("bluebtnbg", image(blue));
  EXPECT_EQ("whitebtnbg", image(white));
  EXPECT_STREQ("white", blue.button()->getOwnStyle()->colour.str());
  EXPECT_STREQ("#288cf4", white.button()->getOwnStyle()->colour.str());
  EXPECT_TRUE(white.button()->isEnabled());
}

}  // namespace
}  // namespace tqSetup
