// The text metrics of the headless back-end, its only source of measured
// sizes: a line is 16 px high and each character advances 8 px, both scaled
// by the text size / 120 (halves away from zero). Characters are code
// points, counted after the "&" mnemonic markers are removed. Text wraps
// greedily at spaces; a word longer than the width takes a line of its own.
#pragma once

#include <string>
#include <vector>

#include "tqcore/uilibs/mui/Geometry.h"

namespace mui {

class MuElement;

namespace headless {

// value * textSize / 120, halves away from zero, never below 0; textSize
// is in 1/120 of the normal size.
int scaleToTextSize(int value, int textSize);
int lineHeight(int textSize);
int charAdvance(int textSize);

// The size of the element's effective text style (mui::MuElement::getStyle),
// 120 when neither it nor an ancestor has a style.
int textSizeOf(const MuElement& element);

// The code points of text after removing its mnemonic markers:
// countChars("Save &As") is 7, countChars("a&&b") is 3.
int countChars(const char* text);

// The lines of text (mnemonic markers removed) for width (< 0: unwrapped).
// "\n" ends a line. wrapLines("aa bb cc", 40, 120) gives "aa bb", "cc".
std::vector<std::string> wrapLines(const char* text, int width, int textSize);

// The size of text laid out at width (< 0: unwrapped): the widest line by
// the number of lines (at least one). measureText("OK", -1, 120) is 16 x 16.
Size measureText(const char* text, int width, int textSize);

// measureText of markup's plain text, paragraphs on lines of their own and
// each link one unbreakable word (as the Cocoa back-end shows it); invalid
// markup measures as empty. No mnemonic markers are removed.
Size measureMarkup(const char* markup, int width, int textSize);

}  // namespace headless
}  // namespace mui
