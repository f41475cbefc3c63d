#include "tqcore/uilibs/mui/mac/MuEditMac.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {
namespace {

struct Codes : MuObserver {
  void notify(MuElement*, uint32_t code) override { codes.push_back(int(code)); }
  std::vector<int> codes;
};

// Refuses every text holding an 'x'; records the typed characters asked about.
struct NoX : MuEdit::Filter {
  bool isValid(MuEdit*, const char* text, uint32_t typed) override {
    typedChars.push_back(typed);
    return std::string(text).find('x') == std::string::npos;
  }
  std::vector<uint32_t> typedChars;
};

// An edit shown in a window, 200 × 24, observed, with the field being edited.
struct EditFixture {
  EditFixture(int style, uint32_t flags = 0, const char* label = nullptr)
      : app(testsupport::sharedTestApp()),
        window(NSMakeRect(100, 100, 260, 60)),
        edit(new MuEditMac(nullptr, "edit", label, style, flags)) {
    NSView* content = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 260, 60)] autorelease];
    [window.get() setContentView:content];
    [content addSubview:MuCommonMac::getView(edit.get(), true)];
    edit->setPosition({10, 10});
    edit->setSize({200, 24});
    edit->setObserver(&codes, true);
  }
  ~EditFixture() {
    [window.get() makeFirstResponder:nil];
    [MuCommonMac::getView(edit.get(), true) removeFromSuperview];
  }
  NSText* editing() {
    edit->setFocus();
    return [edit->field() currentEditor];
  }
  std::string text() const { return edit->getText().str(); }

  NSApplication* app;
  testsupport::TestWindow window;
  std::unique_ptr<MuEditMac> edit;
  Codes codes;
};

TEST(MuEditMac, SingleLineEditsDropTabsAndLineFeedsMultiLineEditsKeepThem) {
  os::AutoreleasePool pool;
  {
    EditFixture f(MuEdit::Text);
    NSText* editor = f.editing();
    ASSERT_NE(editor, nil);
    [editor insertText:@"a\tb"];
    EXPECT_EQ(f.text(), "ab");
    [editor insertText:@"\n"];
    EXPECT_EQ(f.text(), "ab");
    EXPECT_EQ(f.codes.codes, std::vector<int>{0});
    // Not a multi-line edit: shift-Return is not taken.
    EXPECT_FALSE(f.edit->handleSpecialKey(MuElement::KeyReturn, true));
  }
  {
    EditFixture f(MuEdit::Multiline);
    NSText* editor = f.editing();
    ASSERT_NE(editor, nil);
    [editor insertText:@"a\tb"];
    EXPECT_EQ(f.text(), "a\tb");
    EXPECT_FALSE(f.edit->handleSpecialKey(MuElement::KeyReturn, false));
    EXPECT_TRUE(f.edit->handleSpecialKey(MuElement::KeyReturn, true));
    [editor insertText:@"c"];
    EXPECT_EQ(f.text(), "a\tb\nc");
    EXPECT_EQ(f.codes.codes, (std::vector<int>{0, 0, 0}));
  }
}

TEST(MuEditMac, AFilterRefusingATypedCharacterKeepsTheText) {
  os::AutoreleasePool pool;
  EditFixture f(MuEdit::Text);
  NoX filter;
  f.edit->setFilter(&filter);
  NSText* editor = f.editing();
  ASSERT_NE(editor, nil);
  NSWindow* w = f.window.get();
  // Typed keys, fetched from the queue as the user's would be.
  for (const char* key : {"a", "x", "b"}) {
    testsupport::postEvent(testsupport::keyEvent(w, NSKeyDown, key, 38));
    testsupport::postEvent(testsupport::keyEvent(w, NSKeyUp, key, 38));
  }
  testsupport::serveEventsUntil([&] { return f.text() == "ab"; }, 10);
  EXPECT_EQ(f.text(), "ab");
  EXPECT_EQ(filter.typedChars, (std::vector<uint32_t>{'a', 'x', 'b'}));
  EXPECT_EQ(f.codes.codes, (std::vector<int>{0, 0}));
  // A control character (delete) reaches the filter as 0.
  testsupport::postEvent(testsupport::keyEvent(w, NSKeyDown, "\x7f", 22));
  testsupport::serveEventsUntil([&] { return f.text() == "a"; }, 10);
  EXPECT_EQ(f.text(), "a");
  EXPECT_EQ(filter.typedChars.back(), 0u);
  (void)editor;
}

TEST(MuEditMac, SelectionIsInUtf8BytesOnCharacterBoundaries) {
  os::AutoreleasePool pool;
  EditFixture f(MuEdit::Text);
  f.edit->setText("h\xc3\xa9llo");  // "héllo": é is bytes 1 and 2
  int start = -1, end = -1;
  f.edit->setSelection(0, 2);  // not being edited: nothing
  f.edit->getSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);

  NSText* editor = f.editing();
  ASSERT_NE(editor, nil);
  struct Case {
    int start, end;
    NSRange expected;  // in the editor's UTF-16 units
    int gotStart, gotEnd;
  } cases[] = {
      {0, 3, NSMakeRange(0, 2), 0, 3},    // "hé"
      {2, 4, NSMakeRange(2, 1), 3, 4},    // inside é: from the next character on
      {1, -1, NSMakeRange(1, 4), 1, 6},   // to the end
      {-1, 2, NSMakeRange(5, 0), 6, 6},   // the caret at the end
  };
  for (const Case& c : cases) {
    f.edit->setSelection(c.start, c.end);
    NSRange r = [editor selectedRange];
    EXPECT_EQ(r.location, c.expected.location) << c.start << "," << c.end;
    EXPECT_EQ(r.length, c.expected.length) << c.start << "," << c.end;
    f.edit->getSelection(start, end);
    EXPECT_EQ(start, c.gotStart) << c.start << "," << c.end;
    EXPECT_EQ(end, c.gotEnd) << c.start << "," << c.end;
  }
}

TEST(MuEditMac, FieldKindAndHeights) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  MuEditMac password(nullptr, "pw", nullptr, MuEdit::Password, 0);
  EXPECT_TRUE([password.field() isKindOfClass:[NSSecureTextField class]]);
  MuEditMac text(nullptr, "t", nullptr, MuEdit::Text, 0);
  EXPECT_FALSE([text.field() isKindOfClass:[NSSecureTextField class]]);
  EXPECT_STREQ(text.getTypeName(), "edit");

  // A bordered field stands one point inside the element at top and bottom.
  NSCell* cell = [text.field() cell];
  double allowance = [cell titleRectForBounds:NSZeroRect].size.width;
  int cellHeight = int([cell cellSizeForBounds:NSMakeRect(0, 0, allowance + 150, 2147483647.0)].height);
  EXPECT_EQ(text.getPreferredHeight(150), cellHeight + 2);
  MuEditMac borderless(nullptr, "b", nullptr, MuEdit::Text, 1);
  EXPECT_FALSE([borderless.field() isBordered]);
  NSCell* plainCell = [borderless.field() cell];
  allowance = [plainCell titleRectForBounds:NSZeroRect].size.width;
  int plainHeight =
      int([plainCell cellSizeForBounds:NSMakeRect(0, 0, allowance + 150, 2147483647.0)].height);
  EXPECT_EQ(borderless.getPreferredHeight(150), plainHeight);
  borderless.setMinHeight(plainHeight + 40);
  EXPECT_EQ(borderless.getPreferredHeight(150), plainHeight + 40);

  // Three lines of the field's font, less the (negative) insets.
  int one = text.getHeightForLines(1);
  EXPECT_EQ(text.getHeightForLines(0), one);
  EXPECT_EQ(text.getHeightForLines(3) - 2, 3 * (one - 2));
}

}  // namespace
}  // namespace mui
