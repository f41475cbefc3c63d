#include "tqcore/uilibs/ui/mac/TextFieldDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"

namespace {

struct Texts : ui::TextFieldDelegate {
  void textChanged(NSControl* control) override {
    NSText* editor = [control currentEditor];
    texts.push_back(os::utf8FromNsString(editor ? [editor string] : [control stringValue]));
    if (throwOnce) {
      throwOnce = false;
      throw plat::Exception("text boom");
    }
  }
  std::vector<std::string> texts;
  bool throwOnce = false;
};

TEST(TextFieldDelegate, TypingReachesTextChangedUntilDetached) {
  os::AutoreleasePool pool;
  testsupport::LogCapture log("textcapture", "TextFieldDelegate", 0);
  testsupport::sharedTestApp();
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 60));
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(10, 10, 180, 24)] autorelease];
  [[window.get() contentView] addSubview:field];
  Texts texts;
  texts.throwOnce = true;
  {
    ui::TextFieldDelegateAttachment attachment(&texts, field);
    EXPECT_EQ([field delegate], attachment.bridge());
    ASSERT_TRUE([window.get() makeFirstResponder:field]);
    NSText* editor = [window.get() fieldEditor:NO forObject:field];
    ASSERT_NE(editor, nil);
    [editor insertText:@"a"];
    [editor insertText:@"b"];
    EXPECT_EQ(texts.texts, (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unhandled exception: text boom"});
  }
  EXPECT_EQ([field delegate], nil);
  [[window.get() fieldEditor:NO forObject:field] insertText:@"c"];
  EXPECT_EQ(texts.texts.size(), 2u);
}

}  // namespace
