/*
 * Implements the platform-independent part of the text field: the numeric input filter, creation
 * through the factory hook, and the automation state text and "settext" command. The text itself
 * is kept by the back-end through setText and getText, so everything here reads and writes it
 * through those two.
 */
#include "tqcore/uilibs/mui/MuEdit.h"

#include <cstdint>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

namespace {

// One filter for the whole int32 range, built on first use and shared by every edit that calls
// setNumeric; edits only point at it and never own it.
MuEdit::NumericFilter& wholeRangeFilter() {
  static MuEdit::NumericFilter filter(INT32_MIN, INT32_MAX);
  return filter;
}

}  // namespace

bool MuEdit::NumericFilter::isValid(MuEdit*, const char* text, uint32_t) {
  if (!text || !*text) return true;
  bool negative = false;
  const char* digits = text;
  if (*digits == '-' || *digits == '+') {
    negative = *digits == '-';
    digits++;
  }
  // A sign with no digits passes only as "-" with a negative minimum, so typing can start a
  // negative number; "+" alone always fails.
  if (!*digits) return negative && minimum < 0;
  // Rejects leading zeros: "0" passes, "07" fails; "-0" passes here but fails below.
  if (digits[0] == '0' && digits[1]) return false;
  // Accumulate the magnitude, stopping once it is past any int32 value, so
  // that long texts neither overflow nor pass.
  const int64_t limit = int64_t(1) << 32;
  int64_t magnitude = 0;
  for (const char* p = digits; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    // Once the magnitude passes 2^32 it stops growing, so it never exceeds about 10 * 2^32 + 9,
    // which fits an int64.
    if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
  }
  if (magnitude > limit) return false;
  if (negative && magnitude == 0) return false;
  int64_t value = negative ? -magnitude : magnitude;
  // Compared in int64, so "2147483648" fails against a maximum of INT32_MAX instead of wrapping.
  return value >= minimum && value <= maximum;
}

MuEdit::MuEdit(MuContainer* parent, const char* id, const char* label, int style,
               uint32_t flags)
    : MuElement(parent, id, label), style(uint32_t(style)), editFlags(flags) {}

MuEdit* MuEdit::create(MuContainer* parent, const char* id, const char* label, int style,
                       uint32_t flags) {
  MuEdit* edit = MUI_FACTORY_CALL(muEditFactory, parent, id, label, style, flags);
  // The constructor does not add the element to its parent, so this is where it joins the tree;
  // parent must not be null.
  parent->addChild(edit);
  return edit;
}

void MuEdit::setPlaceholder(const char*) {}

void MuEdit::setNumeric() { setFilter(&wholeRangeFilter()); }

const char* MuEdit::getTypeName() const { return "edit"; }

plat::String MuEdit::getStateText() const {
  static const char* const names[] = {"Text", "Password", "Multiline"};
  plat::DString text;
  text.append(MuElement::getStateText().str());
  // A style of 3 or above is reported as "Text".
  text.appendf("element Edit\ntype %s\n", style < 3 ? names[style] : "Text");
  if (isSecret()) {
    text.append("value <hidden>\n");
  } else {
    plat::String value = getText();
    text.appendf("value %s\n", plat::escapeLineBreaks(value.str()).str());
  }
  return plat::String(text.str());
}

int MuEdit::performCommand(const char* command, const char* argument) {
  if (!command || strcmp(command, "settext") != 0 || !argument) return 0;
  // Only what a user could reach: not on a hidden page.
  if (getFlags() != 0 || !isShown()) return 0;
  setText(argument);
  notifyObservers(this, NotifyChanged);
  return 1;
}

}  // namespace mui
