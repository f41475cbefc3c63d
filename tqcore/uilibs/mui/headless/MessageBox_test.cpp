// The message box: its parts from the flags and texts.
#include <gtest/gtest.h>

#include <string>

#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"

namespace mui {
namespace {

TEST(MessageBoxParts, FlagsChooseIconButtonsDefaultAndDialogFlags) {
  struct Case {
    uint32_t flags;
    const char* icon;
    uint32_t buttons;
    uint32_t defaultButton;
    uint32_t modalFlags;
  } cases[] = {
      {0x10, "statusError", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x31, "statusWarning", MuButtonBar::Ok | MuButtonBar::Cancel, MuButtonBar::Ok, 0x53},
      {0x131, "statusWarning", MuButtonBar::Ok | MuButtonBar::Cancel, MuButtonBar::Cancel, 0x53},
      {0x104, nullptr, MuButtonBar::Yes | MuButtonBar::No, MuButtonBar::No, 0x57},
      {0x24, "statusQuestion", MuButtonBar::Yes | MuButtonBar::No, MuButtonBar::Yes, 0x57},
      {0x40, "statusInfo", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x70, "statusInfo", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x100, nullptr, MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x2, nullptr, 0, 0, 0x57},
      {0x3, nullptr, 0, 0, 0x57},
      {0xF, nullptr, 0, 0, 0x57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const char* icon = MuMessageBox::iconName(c.flags);
    EXPECT_EQ(std::string(icon ? icon : "-"), std::string(c.icon ? c.icon : "-"));
    EXPECT_EQ(MuMessageBox::buttonCodes(c.flags), c.buttons);
    EXPECT_EQ(MuMessageBox::defaultButton(c.flags), c.defaultButton);
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, true, true), c.modalFlags);
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, false, true), (c.modalFlags & ~0x10u) | 0x8);
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, false, false), c.modalFlags & ~0x10u);
  }
}

TEST(MessageBoxParts, TitleAndMarkup) {
  EXPECT_STREQ(MuMessageBox::composeTitle("Setup®", nullptr).str(), "Setup®");
  EXPECT_STREQ(MuMessageBox::composeTitle("Setup®", "Error").str(), "Setup® - Error");
  EXPECT_STREQ(MuMessageBox::composeTitle("", "Error").str(), "Error");
  EXPECT_STREQ(MuMessageBox::messageMarkup("a<b", false).str(), "a&lt;b");
  EXPECT_STREQ(MuMessageBox::messageMarkup("a<b", true).str(), "<b>a&lt;b</b>");
  EXPECT_STREQ(MuMessageBox::detailMarkup("<b>&x").str(), "&lt;b&gt;&amp;x");
}

}  // namespace
}  // namespace mui
