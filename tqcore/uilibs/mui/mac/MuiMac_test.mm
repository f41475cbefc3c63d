// The Cocoa creators at work in a whole dialog, driven through the
// automation commands as on the headless back-end.
#import <AppKit/NSApplication.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"

namespace mui {
namespace {

// The "pos x,y" line of a state text.
Point positionIn(const std::string& state) {
  Point p{-1, -1};
  size_t at = state.find("\npos ");
  if (at != std::string::npos)
    std::sscanf(state.c_str() + at + 5, "%d,%d", &p.x, &p.y);
  return p;
}

class MuiMacTest : public MacLoopTest {};

TEST_F(MuiMacTest, ADialogOfTheseElementsAnswersAutomation) {
  loc::LocaleSetter english("en");
  std::unique_ptr<MuDialogMac> dialog(static_cast<MuDialogMac*>(
      MuDialog::create("demo", "Demo", {520, 420}, 0, nullptr, nullptr)));
  MuLayout* layout = MuLayout::create(dialog.get(), "layout", 0);
  MuImage* logo = MuImage::create(layout, "logo", nullptr, nullptr);
  auto* pb = new rfb::ManagedPixelBuffer(rfb::PixelFormat::rgba32(), rfb::Rect(0, 0, 40, 24));
  pb->fillRect(pb->getRect(), pb->getPf().encodePixel(rfb::Colour{255, 0, 0, 255}, nullptr));
  logo->setImageBuffer(pb, true);
  MuEdit* name = MuEdit::create(layout, "name", "Name:", 0, 0);
  MuCheck* agree = MuCheck::create(layout, "agree", "I &agree", 0);
  MuChoice* lang = MuChoice::create(layout, "lang", "Language:", 1);
  lang->addItem(1, "English");
  lang->addItem(2, "Deutsch");
  MuButtonBar bar(layout, MuButtonBar::Ok | MuButtonBar::Cancel);
  dialog->setVisible(true);
  ASSERT_TRUE(testsupport::focusWindow(dialog->window()));
  testsupport::serveEventsFor(0.3);

  int number = -1;
  for (const auto& entry : Mui::instance().getDialogs()) {
    if (entry.second == dialog.get())
      number = entry.first;
  }
  ASSERT_GE(number, 0);
  EXPECT_EQ(runMuiCommand("dialogs"), std::to_string(number) + " demo\n\n");
  EXPECT_EQ(runMuiCommand("settext demo.layout.name Ada"), "1\n\n");
  EXPECT_EQ(std::string(name->getText().str()), "Ada");
  EXPECT_EQ(runMuiCommand("click demo.layout.agree 1"), "1\n\n");
  EXPECT_TRUE(agree->getState());
  EXPECT_EQ(runMuiCommand("select demo.layout.lang 2"), "1\n\n");
  EXPECT_EQ(lang->getSelection(), 2);
  EXPECT_EQ(std::string(lang->getText().str()), "Deutsch");
  EXPECT_EQ(runMuiCommand("settext demo.layout.lang Francais"), "1\n\n");
  EXPECT_EQ(std::string(lang->getText().str()), "Francais");
  // The bar's labels are the "ui_" catalogue's texts, never its keys.
  EXPECT_NE(runMuiCommand("state demo.layout.buttons.cancel").find("\nlabel Cancel\n"),
            std::string::npos)
      << runMuiCommand("state demo.layout.buttons.cancel");
  EXPECT_EQ(runMuiCommand("click demo.layout.buttons.cancel"), "1\n\n");
  EXPECT_EQ(runMuiCommand("click demo.layout.nothing"), "0\n\n");
  EXPECT_EQ(runMuiCommand("checklayout demo"), "\n\n");

  // The image shows where its state places it in the dialog.
  Point layoutAt = positionIn(runMuiCommand("state demo.layout"));
  Point logoAt = positionIn(runMuiCommand("state demo.layout.logo"));
  ASSERT_GE(logoAt.x, 0);
  Point childOrigin = layout->getChildOrigin();
  int x = layoutAt.x + childOrigin.x + logoAt.x;
  int y = layoutAt.y + childOrigin.y + logoAt.y;
  testsupport::Capture shot = testsupport::captureWindow(dialog->window());
  Size logoSize = logo->getSize();
  EXPECT_TRUE(testsupport::pixelIs(shot, x + logoSize.width / 2, y + logoSize.height / 2,
                                   {255, 0, 0}));
  EXPECT_FALSE(testsupport::pixelIs(shot, x + logoSize.width / 2, y + logoSize.height + 30,
                                    {255, 0, 0}));
  dialog->setVisible(false);
}

}  // namespace
}  // namespace mui
