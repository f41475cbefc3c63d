// mui::MuStatic: a label of plain text in one of seven styles (plain, left,
// centred, right, heading, detail, selectable). The text is the element's
// label; the back-end draws it in the element's text style.
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuStatic : public MuElement {
public:
  enum Style : int32_t {
    Text = 0,
    LeftText = 1,
    CenteredText = 2,
    RightText = 3,
    Heading = 4,
    Detail = 5,
    Selectable = 6,
  };

  MuStatic(MuContainer* parent, const char* id, const char* text, int style);

  // The generic create function ("muStaticFactory"); adds the static to
  // parent.
  static MuStatic* create(MuContainer* parent, const char* id, const char* text, int style);

  // Replaces the text when it differs (null allowed) and keeps textFlag for
  // the back-end. bold makes the own text style's weight 700 (not for a
  // heading); a false bold does not lower it.
  virtual void setText(const char* text, bool bold, bool textFlag);

  // "static".
  const char* getTypeName() const override;
  // The base lines, then "element Static", "type %s" with the style's word
  // and "bold %d": 1 when the effective weight is 550 or more.
  plat::String getStateText() const override;

  int32_t getStaticStyle() const { return style; }
  bool getTextFlag() const { return textFlag; }

private:
  int32_t style;
  bool textFlag = false;
};

}  // namespace mui
