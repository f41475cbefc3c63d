// mui::MuStaticMac: the Cocoa label, a read-only text view showing the
// element's text in its text style: aligned by the static's style, a
// heading (style 4) bold and larger, a detail (style 5) smaller, and
// selectable only in style 6. Its colour follows the style's text colour
// while enabled and is the system's disabled text colour otherwise.
// Objective-C++; main thread.
#pragma once

#import <AppKit/NSTextView.h>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuStatic.h"
#include "tqcore/uilibs/ui/mac/TextView.h"

namespace mui {

class MuStaticMac : public MuStatic {
public:
  // parent must have a text style up its chain (a dialog's root has one).
  MuStaticMac(MuContainer* parent, const char* id, const char* text, int style);

  // The muStaticFactory creator.
  static MuStatic* create(MuContainer* parent, const char* id, const char* text, int style);

  // Keeps a copy of text (null: empty) when it differs, hands it to the
  // base with the flags, shows it, then enabledChanged. With textFlag the
  // text is truncated at its tail.
  void setText(const char* text, bool bold, bool textFlag) override;
  // Shows the text again in the current style.
  void applyStyle() override;
  void enabledChanged() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  NSTextView* getTextView() const { return textView.view(); }
  const char* getText() const { return text.get(); }

private:
  void showText();

  ui::TextView textView;
  plat::String text;
};

}  // namespace mui
