// tqSetup::ColouredButton: the wizard's blue and white buttons, a push
// button drawn over a background image with bold text. A disabled button of
// either colour shows the grey image with dark grey text, so both look the
// same then and the label stays legible.
#pragma once

#include <cstdint>

namespace mui {
class MuButton;
class MuContainer;
}  // namespace mui

namespace tqSetup {

class ColouredButton {
public:
  enum Colour : uint32_t { Blue = 0, White = 1 };

  // Makes the button in parent (which owns it) with its colour's image,
  // margins of 30 by 10 design units and text at size 140, weight 700.
  ColouredButton(uint32_t colour, mui::MuContainer* parent, const char* name, const char* label);

  // The colour's image and text colour when enabled, "graybtnbg" and
  // DisabledText when not; then enables or disables the button.
  void setEnabled(bool enabled);

  mui::MuButton* button() const { return button_; }
  // The background image of colour when enabled ("bluebtnbg", "whitebtnbg").
  static const char* imageOf(uint32_t colour);
  static const char* const DisabledImage;
  // The text of a disabled button: on the grey image as a disabled button
  // shows it (GNUstep draws it at half strength over the white page,
  // #d3d6db) a contrast of about 4:1, where white gives 1.5:1.
  static const char* const DisabledText;

private:
  uint32_t colour_;
  mui::MuButton* button_;
};

}  // namespace tqSetup
