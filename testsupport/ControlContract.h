// The behaviour every back-end's choices, checks and edits share: one table
// of call sequences with the answers expected, run by a test program of
// each back-end (mui/headless/ControlContract_test.cpp on the headless
// creators, mui/mac/ControlContract_test.mm on the Cocoa ones in a window),
// so that both answer it the same.
//
//   for (const ControlCase& c : controlContractCases())
//     EXPECT_EQ(c.run(freshLayoutInAShownDialog), c.expected) << c.name;
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuEdit.h"

namespace testsupport {

// One row of the contract: the name is printed beside a failed comparison, run is a plain function
// pointer (each case's capture-free lambda converts to it), and expected is the whole text run
// must return.
struct ControlCase {
  const char* name;
  // Builds its control in parent (a layout shown in a window, or in a
  // shown headless dialog), runs the calls and describes what they left.
  std::string (*run)(mui::MuContainer* parent);
  // Compared against run's std::string as one text, so every blank and quote in it counts.
  const char* expected;
};

namespace contract {

// "[3:B 9:C] sel 9 'C'": the items text, the selection and the text.
inline std::string describe(const mui::MuChoice* choice) {
  // Newlines become blanks and the last character is dropped, so an items text ending in a
  // newline, such as "3:B\n9:C\n", gives "3:B 9:C".
  std::string items = choice->getItemsText().str();
  for (char& c : items) {
    if (c == '\n') c = ' ';
  }
  // The check keeps pop_back off an empty string, which an empty list gives.
  if (!items.empty()) items.pop_back();
  return "[" + items + "] sel " + std::to_string(choice->getSelection()) + " '" +
         choice->getText().str() + "'";
}

// "on 0 mixed 1".
inline std::string describe(const mui::MuCheck* check) {
  // Both booleans print as 0 or 1, so "on 1 mixed 0" means on and not mixed.
  return "on " + std::to_string(check->getState() ? 1 : 0) + " mixed " +
         std::to_string(check->isMixed() ? 1 : 0);
}

// "2,4": the selection's byte offsets.
inline std::string selection(const mui::MuEdit* edit) {
  // -7 is no real offset, so if getSelection leaves its arguments unset the text shows "-7,-7"
  // rather than passing by chance as 0,0.
  int start = -7, end = -7;
  edit->getSelection(start, end);
  return std::to_string(start) + "," + std::to_string(end);
}

// nullptr where labelledChoice passes "Language:", and 0 as the last argument where comboBox
// passes 1; the pop-up cases use this one.
inline mui::MuChoice* popUp(mui::MuContainer* parent) {
  return mui::MuChoice::create(parent, "choice", nullptr, 0);
}

inline mui::MuChoice* comboBox(mui::MuContainer* parent) {
  return mui::MuChoice::create(parent, "combo", nullptr, 1);
}

// Ids 1, 2 and 3 go with titles A, B and C, so a case can select by id and read the title back in
// describe's "1:A" form; returning choice lets calls nest as abc(popUp(p)).
inline mui::MuChoice* abc(mui::MuChoice* choice) {
  choice->addItem(1, "A");
  choice->addItem(2, "B");
  choice->addItem(3, "C");
  return choice;
}

inline mui::MuCheck* check(mui::MuContainer* parent) {
  return mui::MuCheck::create(parent, "check", "Check", mui::MuCheck::Normal);
}

inline mui::MuEdit* edit(mui::MuContainer* parent) {
  return mui::MuEdit::create(parent, "edit", nullptr, mui::MuEdit::Text, 0);
}

// "same" when setLabelWidths left the default and the preferred width as
// they were, else both pairs.
template <class Make>
std::string labelWidthsKeepSizes(mui::MuContainer* parent, Make make, int labelWidth,
                                 int controlWidth) {
  // make is any callable taking the parent and returning the element, such as labelledChoice or
  // labelledEdit.
  mui::MuElement* element = make(parent);
  // Both sizes are read before setLabelWidths so that its effect alone is compared.
  int defaultWidth = element->getDefaultWidth();
  int preferred = element->getPreferredWidth(-1);
  element->setLabelWidths(labelWidth, controlWidth);
  // Unchanged sizes pass only if a label was measured at all: default 0, or a preferred width no
  // wider than the default, gives "no label measured".
  if (element->getDefaultWidth() == defaultWidth && element->getPreferredWidth(-1) == preferred)
    return defaultWidth > 0 && preferred > defaultWidth ? "same" : "no label measured";
  // Changed sizes show both pairs, in the form "default 80 -> 120, preferred 200 -> 240".
  return "default " + std::to_string(defaultWidth) + " -> " +
         std::to_string(element->getDefaultWidth()) + ", preferred " +
         std::to_string(preferred) + " -> " + std::to_string(element->getPreferredWidth(-1));
}

// The label and one item give the choice a width to measure.
inline mui::MuElement* labelledChoice(mui::MuContainer* parent) {
  mui::MuChoice* choice = mui::MuChoice::create(parent, "choice", "Language:", 0);
  choice->addItem(1, "English");
  return choice;
}

inline mui::MuElement* labelledEdit(mui::MuContainer* parent) {
  return mui::MuEdit::create(parent, "edit", "Name:", mui::MuEdit::Text, 0);
}

}  // namespace contract

// The table is built once, on the first call, and every caller gets that same vector by reference.
inline const std::vector<ControlCase>& controlContractCases() {
  using namespace contract;
  using mui::MuContainer;
  static const std::vector<ControlCase> cases = {
      // Pop-up lists.
      {"items keep the order they were added in; an id used again moves to the end",
       [](MuContainer* p) {
         // Id 9 is added a second time with title C: the expected "[3:B 9:C]" and n2 show it is
         // not counted twice, its title is replaced and it moves after id 3.
         mui::MuChoice* c = popUp(p);
         c->addItem(9, "A");
         c->addItem(3, "B");
         c->addItem(9, "C");
         return describe(c) + " n" + std::to_string(c->getItemCount());
       },
       "[3:B 9:C] sel -1 '' n2"},
      {"an empty list selects nothing and removes nothing",
       [](MuContainer* p) {
         mui::MuChoice* c = popUp(p);
         // On an empty list every call must be ignored, leaving selection -1 and no text.
         c->setSelection(5);
         c->removeItem(5);
         c->setText("A");
         return describe(c) + " n" + std::to_string(c->getItemCount());
       },
       "[] sel -1 '' n0"},
      {"adding items selects none of them",
       [](MuContainer* p) { return describe(abc(popUp(p))); }, "[1:A 2:B 3:C] sel -1 ''"},
      {"setText selects the item with that title",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setText("B");
         return describe(c);
       },
       "[1:A 2:B 3:C] sel 2 'B'"},
      {"setText of no item's title keeps the selection",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(3);
         c->setText("free");
         return describe(c);
       },
       "[1:A 2:B 3:C] sel 3 'C'"},
      {"automation's settext selects the item with that title",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         // The command's answer, 1 here, is prefixed to the description so that a failure to
         // perform it shows.
         int answer = c->performCommand("settext", "C");
         return std::to_string(answer) + " " + describe(c);
       },
       "1 [1:A 2:B 3:C] sel 3 'C'"},
      {"equal titles stay two items; setText takes the first",
       [](MuContainer* p) {
         mui::MuChoice* c = popUp(p);
         c->addItem(1, "A");
         c->addItem(2, "A");
         // Both items are titled A; selecting id 2 first shows that setText then moves to the
         // first, id 1.
         c->setSelection(2);
         std::string chosen = describe(c);
         c->setText("A");
         return chosen + " / " + describe(c);
       },
       "[1:A 2:A] sel 2 'A' / [1:A 2:A] sel 1 'A'"},
      {"removing an item before the selection keeps it",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(3);
         c->removeItem(1);
         return describe(c);
       },
       "[2:B 3:C] sel 3 'C'"},
      {"removing an item after the selection keeps it",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(1);
         c->removeItem(3);
         return describe(c);
       },
       "[1:A 2:B] sel 1 'A'"},
      {"removing the selected item selects nothing",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(2);
         c->removeItem(2);
         return describe(c);
       },
       "[1:A 3:C] sel -1 ''"},
      {"an id without an item selects nothing",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(2);
         // Id 7 has no item, so the earlier selection of 2 is dropped rather than kept.
         c->setSelection(7);
         return describe(c);
       },
       "[1:A 2:B 3:C] sel -1 ''"},
      {"removing all items selects nothing",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(popUp(p));
         c->setSelection(2);
         c->removeAllItems();
         return describe(c) + " n" + std::to_string(c->getItemCount());
       },
       "[] sel -1 '' n0"},
      // Combo boxes.
      {"a combo box's text is free and selects nothing",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(comboBox(p));
         c->setText("typed");
         return describe(c);
       },
       "[1:A 2:B 3:C] sel -1 'typed'"},
      {"a combo box shows the item selected, and empties for an id without one",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(comboBox(p));
         c->setSelection(2);
         std::string chosen = describe(c);
         c->setSelection(7);
         return chosen + " / " + describe(c);
       },
       "[1:A 2:B 3:C] sel 2 'B' / [1:A 2:B 3:C] sel -1 ''"},
      {"a combo box keeps its selection over a removal before it",
       [](MuContainer* p) {
         mui::MuChoice* c = abc(comboBox(p));
         c->setSelection(3);
         c->removeItem(1);
         return describe(c);
       },
       "[2:B 3:C] sel 3 'C'"},
      // Checks.
      {"a new check is off", [](MuContainer* p) { return describe(check(p)); }, "on 0 mixed 0"},
      {"mixed after on is not on",
       [](MuContainer* p) {
         mui::MuCheck* c = check(p);
         c->setState(true);
         // Setting mixed after on leaves on reading 0, and a later setMixed(false) does not bring
         // it back.
         c->setMixed(true);
         return describe(c);
       },
       "on 0 mixed 1"},
      {"mixed then unmixed is off",
       [](MuContainer* p) {
         mui::MuCheck* c = check(p);
         c->setState(true);
         c->setMixed(true);
         c->setMixed(false);
         return describe(c);
       },
       "on 0 mixed 0"},
      {"unmixing a check that is not mixed keeps its state",
       [](MuContainer* p) {
         mui::MuCheck* c = check(p);
         c->setState(true);
         c->setMixed(false);
         return describe(c);
       },
       "on 1 mixed 0"},
      {"a state ends the mixed state",
       [](MuContainer* p) {
         mui::MuCheck* c = check(p);
         c->setMixed(true);
         c->setState(true);
         return describe(c);
       },
       "on 1 mixed 0"},
      {"automation clicks a mixed check on",
       [](MuContainer* p) {
         mui::MuCheck* c = check(p);
         c->setMixed(true);
         // Clicking a mixed check yields "on 1 mixed 0" and returns 1.
         int answer = c->performCommand("click", "1");
         return std::to_string(answer) + " " + describe(c);
       },
       "1 on 1 mixed 0"},
      // Edits: selections are UTF-8 byte offsets of the text being edited.
      {"an edit without the focus has no selection",
       [](MuContainer* p) {
         mui::MuEdit* e = edit(p);
         e->setText("ab");
         std::string before = selection(e);
         // Without the focus this selection is ignored, so both readings are "0,0".
         e->setSelection(0, 1);
         return before + " " + selection(e);
       },
       "0,0 0,0"},
      {"the focus selects the whole text",
       [](MuContainer* p) {
         mui::MuEdit* e = edit(p);
         // The text is 6 bytes, with é taking two of them, so the whole-text selection reads
         // "0,6".
         e->setText("h\xc3\xa9llo");
         e->setFocus();
         return selection(e);
       },
       "0,6"},
      {"selections move forward onto character boundaries",
       [](MuContainer* p) {
         mui::MuEdit* e = edit(p);
         e->setText("h\xc3\xa9llo");  // é is bytes 1 and 2
         e->setFocus();
         std::string seen;
         // Traced: {0,2} ends inside é and moves to 0,3; {2,4} starts inside it and becomes 3,4;
         // {1,2} becomes 1,3; an end of -1 means the text's end, giving 1,6; {4,2} has its end
         // before its start and collapses to the caret 4,4.
         const int ranges[][2] = {{0, 2}, {2, 4}, {1, 2}, {1, -1}, {4, 2}};
         for (const auto& r : ranges) {
           e->setSelection(r[0], r[1]);
           seen += selection(e) + " ";
         }
         return seen;
       },
       "0,3 3,4 1,3 1,6 4,4 "},
      {"selections at and past the text's end are the caret at the end",
       [](MuContainer* p) {
         mui::MuEdit* e = edit(p);
         e->setText("h\xc3\xa9llo");
         e->setFocus();
         std::string seen;
         // Start 6 is the end itself, 9 and 12 lie past it, and a start of -1 gives the caret at
         // the end as well; all four read "6,6".
         const int ranges[][2] = {{6, 6}, {6, -1}, {9, 12}, {-1, 2}};
         for (const auto& r : ranges) {
           e->setSelection(r[0], r[1]);
           seen += selection(e) + " ";
         }
         return seen;
       },
       "6,6 6,6 6,6 6,6 "},
      {"a text set while editing puts the caret at its end",
       [](MuContainer* p) {
         mui::MuEdit* e = edit(p);
         // The focus comes before setText, so the text is set while editing and the caret lands
         // after "abc" at 3,3.
         e->setFocus();
         e->setText("abc");
         return selection(e) + " " + e->getText().str();
       },
       "3,3 abc"},
      // Label widths.
      {"a choice's label at its natural width keeps its sizes",
       [](MuContainer* p) { return labelWidthsKeepSizes(p, labelledChoice, 0, -1); }, "same"},
      {"an edit's label at its natural width keeps its sizes",
       [](MuContainer* p) { return labelWidthsKeepSizes(p, labelledEdit, 0, 0); }, "same"},
      {"a fixed label column keeps an edit's sizes",
       [](MuContainer* p) { return labelWidthsKeepSizes(p, labelledEdit, 150, -1); }, "same"},
  };
  // Each back-end's test runs every row on a fresh parent, so no case sees controls left by
  // another.
  return cases;
}

}  // namespace testsupport
