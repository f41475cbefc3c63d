// Buttons, the button bar, checks and radio groups, choices, edits with the
// numeric filter, and frames on the headless back-end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// Each test gets a shown dialog from a headless toolkit, with an English locale at ppmm 8 and a
// recorder attached as the dialog's observer. recorder.take() returns what the controls reported
// and clears it, as the empty take after hiding shows.
class Controls : public ::testing::Test {
protected:
  Controls() {
    dialog->setVisible(true);
    dialog->setObserver(&recorder, true);
  }
  // Detaching in the destructor body runs before any member goes. Members are destroyed in reverse
  // order, so otherwise recorder would be destroyed while the dialog still held it.
  ~Controls() override { dialog->setObserver(&recorder, false); }

  // Declared first, so the setting is constructed before the toolkit, the locale and the dialog,
  // and outlives them.
  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  loc::LocaleSetter english{"en"};
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  test::NotificationLog recorder;
};

// The filter accepts an edit still in progress: the empty text and a lone minus pass. Leading
// zeros, a minus zero, stray signs or spaces, and any value past the 32-bit range fail, as
// 2147483648 and -2147483649 show.
TEST(NumericFilter, AcceptsWholeNumbersWithinRange) {
  MuEdit::NumericFilter full(INT32_MIN, INT32_MAX);
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},      {"-", true},     {"12", true},           {"-12", true},
      {"+12", true},   {"0", true},     {"2147483647", true},   {"-2147483648", true},
      {"012", false},  {"-012", false}, {"-0", false},          {"1a", false},
      {"+", false},    {"--1", false},  {" 1", false},          {"2147483648", false},
      {"-2147483649", false},           {"12345678901234567890", false},
      {"99999999999999999999999999999999999999", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(full.isValid(nullptr, c.text, 0), c.valid);
  }
  EXPECT_TRUE(full.isValid(nullptr, nullptr, 0));
  // With a lower bound of 0, a lone minus fails, since no number it could start lies in range.
  // Both bounds themselves are accepted.
  MuEdit::NumericFilter positive(0, 100);
  EXPECT_FALSE(positive.isValid(nullptr, "-", 0));
  EXPECT_TRUE(positive.isValid(nullptr, "100", 0));
  EXPECT_TRUE(positive.isValid(nullptr, "0", 0));
  EXPECT_FALSE(positive.isValid(nullptr, "101", 0));
}

// Placed straight in a dialog, the bar builds a footer frame "buttons" that holds a layout
// "layout", which gives the paths checked below.
TEST_F(Controls, ButtonBarInDialogHasPathsKeysAndDefaults) {
  std::unique_ptr<MuButtonBar> bar(
      new MuButtonBar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true));
  MuButton* ok = bar->findButton(MuButtonBar::Ok);
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->getPath().str(), "buttons.layout.ok");
  EXPECT_STREQ(ok->getLabel(), "OK");
  EXPECT_EQ(dialog->findByPath("buttons.layout.cancel"), bar->findButton(MuButtonBar::Cancel));
  EXPECT_EQ(bar->getFrame()->getFrameStyle(), uint32_t(MuFrame::Footer));
  // Slot 0 of the dialog is the default button and slot 1 the cancel button, as the Return and
  // Escape keys below show.
  EXPECT_EQ(dialog->getButton(0), ok);
  EXPECT_EQ(dialog->getButton(1), bar->findButton(MuButtonBar::Cancel));
  EXPECT_EQ(bar->getButtonCode(ok), uint32_t(MuButtonBar::Ok));
  EXPECT_EQ(bar->getButtonCode(dialog.get()), 0u);
  EXPECT_EQ(bar->getButtonCode(nullptr), 0u);
  EXPECT_EQ(bar->addButton(0x4000, "x", "x"), nullptr);

  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyEscape));
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"ok:1", "cancel:1"}));

  // The frame is docked at the bottom of the dialog.
  dialog->relayout();
  MuFrame* frame = bar->getFrame();
  EXPECT_EQ(frame->getPosition().y + frame->getSize().height, dialog->getSize().height);

  // Yes and no: yes the default, no the cancel button.
  bar->setButtons(MuButtonBar::Yes | MuButtonBar::No, true);
  EXPECT_EQ(bar->findButton(MuButtonBar::Ok), nullptr);
  EXPECT_EQ(dialog->getButton(0), bar->findButton(MuButtonBar::Yes));
  EXPECT_EQ(dialog->getButton(1), bar->findButton(MuButtonBar::No));

  // Destroying the bar empties both dialog slots and removes its frame from the dialog.
  bar.reset();
  EXPECT_EQ(dialog->getButton(0), nullptr);
  EXPECT_EQ(dialog->getButton(1), nullptr);
  EXPECT_EQ(dialog->findByPath("buttons"), nullptr);
}

// Inside a layout the bar makes no frame. Its own layout takes the id buttons, so paths run
// box.buttons.<id>.
TEST_F(Controls, ButtonBarOrdersStandardAndCustomButtons) {
  MuLayout* box = MuLayout::create(dialog.get(), "box", MuLayout::Vertical);
  MuButtonBar bar(box,
                  MuButtonBar::Back | MuButtonBar::Next | MuButtonBar::Cancel | MuButtonBar::Ok,
                  true);
  EXPECT_EQ(bar.getFrame(), nullptr);
  MuButton* first = bar.addButton(MuButtonBar::Custom, "first", "First");
  MuButton* second = bar.addButton(MuButtonBar::Custom, "second", "Second");
  MuButton* anonymous = bar.addButton(MuButtonBar::Custom, nullptr, "Anon");
  EXPECT_STREQ(first->getPath().str(), "box.buttons.first");
  EXPECT_EQ(bar.findButton(MuButtonBar::Custom, "first"), first);
  EXPECT_EQ(bar.findButton(MuButtonBar::Custom, nullptr), anonymous);
  EXPECT_EQ(bar.findButton(MuButtonBar::Custom, "none"), nullptr);

  std::vector<std::string> order;
  MuLayout* row = bar.getLayout();
  for (int i = 0; i < row->getChildCount(); i++) {
    MuElement* child = row->getChild(i);
    order.push_back(child->getId() ? child->getId() : child->getTypeName());
  }
  // Custom buttons come first, each new one placed before the earlier ones, so the anonymous
  // button leads and is shown by its type name. The standard buttons follow, with spacers between
  // the groups.
  EXPECT_EQ(order, (std::vector<std::string>{"button", "second", "first", "spacer", "back",
                                             "next", "spacer", "cancel", "ok"}));
  EXPECT_EQ(row->getChild(0), anonymous);
  EXPECT_EQ(row->getChild(1), second);
  EXPECT_EQ(dialog->getButton(0), bar.findButton(MuButtonBar::Ok));

  // The list ends with 0 and is tried in order. Custom comes first, so the default becomes the
  // anonymous button.
  uint32_t customFirst[] = {MuButtonBar::Custom, MuButtonBar::Ok, 0};
  bar.setDefaultButton(0, customFirst);
  EXPECT_EQ(dialog->getButton(0), anonymous);
  // Disabling the bar disables each of its buttons, and a disabled button refuses a click with 0.
  bar.setEnabled(false);
  EXPECT_FALSE(first->isEnabled());
  EXPECT_EQ(first->performCommand("click", nullptr), 0);
}

TEST_F(Controls, ButtonLabelsFollowTheLocale) {
  // This setter is made after the fixture's English one and sets German for the rest of the test.
  loc::LocaleSetter german("de");
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
  EXPECT_STREQ(bar.findButton(MuButtonBar::Cancel)->getLabel(), "Abbrechen");
  EXPECT_STREQ(bar.findButton(MuButtonBar::Ok)->getLabel(), "OK");
}

TEST_F(Controls, RadioGroupKeepsOneCheckedAndDiesWithItsLastMember) {
  MuLayout* box = MuLayout::create(dialog.get(), "box", MuLayout::Vertical);
  // Each radio gets the previous check as its last argument, which puts b and c in a's group.
  // plain gets c the same way but, being Normal, joins no group.
  MuCheck* a = MuCheck::create(box, "a", "A", MuCheck::Radio);
  MuCheck* b = MuCheck::create(box, "b", "B", MuCheck::Radio, a);
  MuCheck* c = MuCheck::create(box, "c", "C", MuCheck::Radio, b);
  MuCheck* plain = MuCheck::create(box, "plain", "Plain", MuCheck::Normal, c);
  EXPECT_EQ(plain->getGroup(), nullptr);
  ASSERT_EQ(a->getGroup(), c->getGroup());
  EXPECT_EQ(a->getGroup()->getCount(), 3u);

  // setState records nothing; only the click does, and checking c clears a and b.
  a->setState(true);
  EXPECT_EQ(c->performCommand("click", "1"), 1);
  EXPECT_FALSE(a->getState());
  EXPECT_FALSE(b->getState());
  EXPECT_TRUE(c->getState());
  EXPECT_EQ(recorder.take(), std::vector<std::string>{"c:0"});
  EXPECT_NE(std::string(c->getStateText().str()).find("type Radio\nvalue 1\nindeterminate 0\n"), std::string::npos);

  // Deleting the members one by one deletes the group (ASan watches).
  box->remove(a);
  // After a and c go, b is the group's last member; removing it ends the group.
  box->remove(c);
  EXPECT_EQ(b->getGroup()->getCount(), 1u);
  box->remove(b);
  box->remove(plain);
}

TEST_F(Controls, AutomationAnswers) {
  MuLayout* box = MuLayout::create(dialog.get(), "box", MuLayout::Vertical);
  MuEdit* password = MuEdit::create(box, "pw", "Password", MuEdit::Password, 0);
  password->setText("secret");
  std::string state = password->getStateText().str();
  EXPECT_NE(state.find("type Password\nvalue <hidden>\n"), std::string::npos);
  EXPECT_EQ(state.find("secret"), std::string::npos);
  EXPECT_EQ(headlessDumpTree(*password).find("secret"), std::string::npos);

  MuEdit* edit = MuEdit::create(box, "name", "Name", MuEdit::Text, 0);
  edit->setText("keep");
  edit->setEnabled(false);
  // A disabled edit refuses settext with 0 and keeps its text. Once it is enabled, a missing
  // argument is still refused.
  EXPECT_EQ(edit->performCommand("settext", "new"), 0);
  EXPECT_STREQ(edit->getText().str(), "keep");
  edit->setEnabled(true);
  EXPECT_EQ(edit->performCommand("settext", nullptr), 0);
  // A line feed is accepted in the text and shows in the state as a backslash and n.
  EXPECT_EQ(edit->performCommand("settext", "two\nlines"), 1);
  EXPECT_NE(std::string(edit->getStateText().str()).find("value two\\nlines\n"), std::string::npos);

  MuCheck* check = MuCheck::create(box, "agree", "Agree", MuCheck::Normal);
  // A check's click is refused with no argument or with x, and is taken with 1.
  EXPECT_EQ(check->performCommand("click", nullptr), 0);
  EXPECT_EQ(check->performCommand("click", "x"), 0);
  EXPECT_EQ(check->performCommand("click", "1"), 1);
  EXPECT_TRUE(check->getState());

  MuButton* button = MuButton::create(box, "go", "Go", MuButton::Normal, 0);
  EXPECT_EQ(button->performCommand("click", nullptr), 1);
  EXPECT_EQ(button->performCommand("press", nullptr), 0);
  // Only the three accepted commands are reported, in order; the refused ones left no entry.
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"name:0", "agree:0", "go:1"}));

  // Hidden, or on a hidden page: nothing happens.
  button->setVisible(false);
  EXPECT_EQ(button->performCommand("click", nullptr), 0);
  button->setVisible(true);
  box->setVisible(false);
  EXPECT_EQ(button->performCommand("click", nullptr), 0);
  EXPECT_EQ(check->performCommand("click", "0"), 0);
  EXPECT_EQ(edit->performCommand("settext", "x"), 0);
  EXPECT_EQ(headlessType(edit, "x"), 0);
  EXPECT_TRUE(check->getState());
  EXPECT_TRUE(recorder.take().empty());
}

// Items are id and label pairs; getItemsText writes one id:label line each and escapes a line feed
// in a label.
TEST_F(Controls, ChoiceItemsSelectionAndCommands) {
  MuChoice* choice = MuChoice::create(dialog.get(), "lang", "Language", 0);
  choice->addItem(3, "English");
  choice->addItem(7, "Deutsch\nDE");
  EXPECT_EQ(choice->getSelection(), -1);
  EXPECT_STREQ(choice->getItemsText().str(), "3:English\n7:Deutsch\\nDE\n");
  EXPECT_EQ(choice->performCommand("select", "7"), 1);
  EXPECT_EQ(choice->getSelection(), 7);
  EXPECT_NE(std::string(choice->getStateText().str()).find("element Choice\nvalue 7\nvaluestr Deutsch\\nDE\n"),
            std::string::npos);
  EXPECT_EQ(choice->performCommand("select", "seven"), 0);
  EXPECT_EQ(choice->performCommand("settext", nullptr), 0);
  EXPECT_EQ(choice->performCommand("settext", "free"), 1);
  EXPECT_EQ(choice->performCommand("click", nullptr), 1);
  // select 7, settext free and click each left one entry; the two refused commands left none.
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"lang:0", "lang:0", "lang:1"}));
  // Removing the selected item resets the selection to -1.
  choice->removeItem(7);
  EXPECT_EQ(choice->getSelection(), -1);
  EXPECT_EQ(choice->getItemCount(), 1);
}

TEST_F(Controls, EditTypingGoesThroughTheFilter) {
  MuEdit* edit = MuEdit::create(dialog.get(), "port", "Port", MuEdit::Text, 0);
  edit->setNumeric();
  // Typing checks each character against the text it would make. -, 1 and 2 pass and a is refused,
  // so 3 characters are taken and the text reads -12.
  EXPECT_EQ(headlessType(edit, "-1a2"), 3);
  EXPECT_STREQ(edit->getText().str(), "-12");
  // setText stores what it is given.
  edit->setText("abc");
  EXPECT_STREQ(edit->getText().str(), "abc");
  edit->setText("");
  EXPECT_EQ(headlessType(edit, "0"), 1);
  // Typing 5 after 0 would make 05, which the filter refuses for its leading zero. With all the
  // text selected, 5 replaces the 0 instead.
  EXPECT_EQ(headlessType(edit, "5"), 0);
  edit->setFocus();
  edit->setSelection(0, -1);
  EXPECT_EQ(headlessType(edit, "5"), 1);
  EXPECT_STREQ(edit->getText().str(), "5");
}

TEST_F(Controls, PreferredSizes) {
  // Design metrics at ppmm 8: spacing 16, labelGap 8, frameMargin 16,
  // buttonHeight 48, buttonMinWidth 136; characters 8 x 16.
  MuLayout* box = MuLayout::create(dialog.get(), "box", MuLayout::Vertical);
  // OK is 2 characters of 8 plus twice the 16 spacing, which is 48, so the 136 minimum width wins.
  // The height is the 48 button height.
  MuButton* small = MuButton::create(box, "s", "OK", MuButton::Normal, 0);
  EXPECT_EQ(small->getPreferredWidth(-1), 136);
  EXPECT_EQ(small->getPreferredHeight(-1), 48);
  MuButton* wide = MuButton::create(box, "w", "A rather long label", MuButton::Normal, 0);
  EXPECT_EQ(wide->getPreferredWidth(-1), 19 * 8 + 32);
  // The & is dropped from the label, leaving 4 characters: 32 wide with no padding, and one
  // 16-unit text line high.
  MuButton* link = MuButton::create(box, "l", "&Link", MuButton::Hyperlink, 0);
  EXPECT_EQ(link->getPreferredWidth(-1), 32);
  EXPECT_EQ(link->getPreferredHeight(-1), 16);
  MuButton* image = MuButton::create(box, "i", nullptr, MuButton::Custom, 0);
  Size icon{20, 10};
  image->setImage("icon", &icon, 0);
  // The image's 20 by 10 plus the margins on each side: 1 + 20 + 3 = 24 wide, and 2 + 10 + 4 = 16
  // high.
  image->setImageMargins(Point{1, 2}, Point{3, 4});
  EXPECT_EQ(image->getPreferredWidth(-1), 24);
  EXPECT_EQ(image->getPreferredHeight(-1), 16);

  MuCheck* check = MuCheck::create(box, "c", "Check", MuCheck::Normal);
  EXPECT_EQ(check->getPreferredWidth(-1), 16 + 8 + 40);
  EXPECT_EQ(check->getPreferredHeight(-1), 16);

  MuChoice* choice = MuChoice::create(box, "ch", "Pick", 0);
  // The label Pick is 4 characters, so 32 wide, followed by the 8 gap and a 160-wide field.
  // getDefaultWidth answers the label's 32.
  EXPECT_EQ(choice->getPreferredWidth(-1), 32 + 8 + 160);
  EXPECT_EQ(choice->getDefaultWidth(), 32);
  // Given label widths place the label on screen; the sizes stay.
  choice->setLabelWidths(100, -1);
  EXPECT_EQ(choice->getPreferredWidth(-1), 32 + 8 + 160);
  EXPECT_EQ(choice->getDefaultWidth(), 32);
  EXPECT_EQ(choice->getPreferredHeight(-1), 24);

  MuEdit* edit = MuEdit::create(box, "e", "Name", MuEdit::Text, 0);
  // Name is 32 wide and adds the 8 gap, so 40 comes before a 200-wide field.
  EXPECT_EQ(edit->getPreferredWidth(-1), 40 + 200);
  EXPECT_EQ(edit->getPreferredHeight(-1), 24);
  MuEdit* notes = MuEdit::create(box, "n", nullptr, MuEdit::Multiline, 0);
  EXPECT_EQ(notes->getPreferredWidth(-1), 200);
  // With no label: the 200-wide field, and four 16-unit lines plus 8.
  EXPECT_EQ(notes->getPreferredHeight(-1), 4 * 16 + 8);

  MuFrame* titled = MuFrame::create(box, "f", "Title", MuFrame::Titled);
  MuEdit* inner = MuEdit::create(titled, "in", nullptr, MuEdit::Text, 0);
  // The title takes a 16-unit line above the children. Preferred sizes add a 16 margin on each
  // side: 200 + 32 wide, and 24 + 32 + 16 high.
  EXPECT_EQ(titled->getChildOrigin(), (Point{0, 16}));
  EXPECT_EQ(titled->getPreferredWidth(-1), 200 + 32);
  EXPECT_EQ(titled->getPreferredHeight(-1), 24 + 32 + 16);
  titled->setSize(Size{300, 100});
  // At 300 by 100 the child gets 300 - 2 * 16 = 268 by 100 - 2 * 16 - 16 = 52, placed at the
  // margins.
  EXPECT_EQ(inner->getPosition(), (Point{16, 16}));
  EXPECT_EQ(inner->getSize(), (Size{268, 52}));
  EXPECT_NE(std::string(titled->getStateText().str()).find("element Frame\ntype Titled\nmargin 16,16\n"),
            std::string::npos);
  MuFrame* plain = MuFrame::create(box, "p", "Ignored", MuFrame::Plain);
  EXPECT_EQ(plain->getChildOrigin(), (Point{0, 0}));
}

// Records each report as the element's path, a colon and the message, in the order checkLayout
// gives them.
class LayoutReports : public MuLayoutCheckObserver {
public:
  void report(MuElement* element, const char* message) override {
    lines.push_back(std::string(element->getPath().str()) + ": " + message);
  }
  std::vector<std::string> lines;
};

TEST_F(Controls, LayoutCheckReportsAButtonNarrowerThanItsLabel) {
  // In a box that leaves its children's sizes alone.
  test::TestBox* box = test::addBox(dialog.get(), "box");
  // "A rather long label": 19 characters of 8 and twice the spacing, 184.
  MuButton* narrow = MuButton::create(box, "narrow", "A rather long label", MuButton::Normal, 0);
  MuButton* fits = MuButton::create(box, "fits", "A rather long label", MuButton::Normal, 0);
  // A link wraps as text does; its height is checked instead.
  MuButton* link = MuButton::create(box, "link", "A rather long link", MuButton::Hyperlink, 0);
  MuButton* image = MuButton::create(box, "image", nullptr, MuButton::Custom, 0);
  // 180 is 4 short of the 184 the label needs, which gives the one report expected; 184 fits
  // exactly and brings none.
  narrow->setSize(Size{180, 48});
  fits->setSize(Size{184, 48});
  // At 80 wide the link wraps, and no report follows at 48 high. The image has no label and is not
  // reported at 1 by 1.
  link->setSize(Size{80, 48});
  image->setSize(Size{1, 1});
  LayoutReports reports;
  dialog->checkLayout(reports);
  EXPECT_EQ(reports.lines,
            std::vector<std::string>{"box.narrow: Label wider than the button by 4 units"});
}

TEST_F(Controls, DialogDumpsToItsGolden) {
  MuLayout* box = MuLayout::create(dialog.get(), "main", MuLayout::Vertical);
  MuCheck* check = MuCheck::create(box, "remember", "Remember me", MuCheck::Normal);
  check->setState(true);
  MuChoice* choice = MuChoice::create(box, "lang", "Language", 0);
  choice->addItem(1, "English");
  choice->setSelection(1);
  MuEdit* edit = MuEdit::create(box, "name", "Name", MuEdit::Text, 0);
  edit->setText("Ada");
  MuEdit* password = MuEdit::create(box, "pw", "Password", MuEdit::Password, 0);
  password->setText("hunter2");
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
  dialog->relayout();
  // The main layout is the dialog less its 16 margins: 368 wide, ending 16 above the 80-high
  // footer at 220. Its rows sit 16 apart, so check at 0, choice at 32, name at 72 and password at
  // 112. In the footer, spacers of 32 and 16 and two buttons of 136, with 16 between each, fill
  // 368.
  std::string golden =
      "dialog - pos 760,390 size 400,300 shown 1 enabled 1 Title\n"
      "  layout main pos 16,16 size 368,188 shown 1 enabled 1\n"
      "    check main.remember pos 0,0 size 368,16 shown 1 enabled 1 1\n"
      "    choice main.lang pos 0,32 size 368,24 shown 1 enabled 1\n"
      "    edit main.name pos 0,72 size 368,24 shown 1 enabled 1 Ada\n"
      "    edit main.pw pos 0,112 size 368,24 shown 1 enabled 1 <hidden>\n"
      "  frame buttons pos 0,220 size 400,80 shown 1 enabled 1\n"
      "    layout buttons.layout pos 16,16 size 368,48 shown 1 enabled 1\n"
      "      spacer - pos 0,0 size 32,48 shown 1 enabled 1\n"
      "      spacer - pos 48,0 size 16,48 shown 1 enabled 1\n"
      "      button buttons.layout.cancel pos 80,0 size 136,48 shown 1 enabled 1 Cancel\n"
      "      button buttons.layout.ok pos 232,0 size 136,48 shown 1 enabled 1 OK\n";
  std::string dump = headlessDumpTree(*dialog);
  EXPECT_EQ(dump, golden);
}

}  // namespace
}  // namespace mui
