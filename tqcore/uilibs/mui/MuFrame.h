// mui::MuFrame: a container of one child with margins around it and,
// depending on the style, a title, a header or footer look or a border.
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuContainerSingle.h"

namespace mui {

class MuFrame : public MuContainerSingle {
public:
  enum Style : uint32_t { Plain = 0, Titled = 1, Header = 2, Footer = 3, Bordered = 4 };

  // The margins start as the frameMargin metric both ways.
  MuFrame(MuContainer* parent, const char* id, const char* label, int style);

  // The generic create function ("muFrameFactory"); adds the frame to parent.
  static MuFrame* create(MuContainer* parent, const char* id, const char* label, int style);

  // Width and height margin around the child; lays out again.
  virtual void setMargins(Size margins);

  // "frame".
  const char* getTypeName() const override;
  // The base lines, then "element Frame", "type %s" and "margin %d,%d".
  plat::String getStateText() const override;

  uint32_t getFrameStyle() const { return style; }
  Size getMargins() const { return margins; }

private:
  uint32_t style;
  Size margins;
};

}  // namespace mui
