// mui::MuLine: a separator, etched (a groove two pixels wide) or a plain
// line of the text colour and a given thickness, horizontal or vertical.
// Along its length it takes the back-end's answer; across, its thickness.
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuLine : public MuElement {
public:
  // An etched line is always 2 pixels thick; a negative thickness counts
  // as 0. Then applyStyle.
  MuLine(MuContainer* parent, const char* id, bool horizontal, bool etched, int thickness);

  // The generic create function ("muLineFactory"); adds the line to parent.
  static MuLine* create(MuContainer* parent, const char* id, bool horizontal, bool etched,
                        int thickness);

  // The thickness becomes pixels, or stays 2 when etched; then applyStyle.
  virtual void setThickness(int pixels);

  // Horizontal: the back-end's answer; vertical: the thickness.
  int getPreferredWidth(int height) const override;
  // Vertical: the back-end's answer; horizontal: the thickness.
  int getPreferredHeight(int width) const override;
  // "line".
  const char* getTypeName() const override;
  // The base lines, then "element Line" and "type horizontal|vertical type
  // etched|color".
  plat::String getStateText() const override;

  bool isEtched() const { return etched != 0; }
  bool isHorizontal() const { return horizontal != 0; }
  uint32_t getThickness() const { return thickness; }

private:
  uint32_t etched;
  uint8_t horizontal;
  uint32_t thickness;
};

}  // namespace mui
