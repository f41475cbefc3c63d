// Images, lines, statics, rich texts, superboxes, the animation and the
// spinner on the headless back-end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/InterfaceStyle.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/PlatformSysColors.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/testdata/Fixtures.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpinner.h"
#include "tqcore/uilibs/mui/headless/HeadlessDisplay.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

bool contains(const plat::String& text, const std::string& part) {
  return std::string(text.str()).find(part) != std::string::npos;
}

// The appearance as the system-colours stand-in reads it, for one test.
class Appearance {
public:
  explicit Appearance(bool dark) {
    os::installPlatformSysColors();
    testsupport::setInterfaceStyle(dark ? "Dark" : nullptr);
  }
  ~Appearance() { testsupport::setInterfaceStyle(nullptr); }
};

class Display : public ::testing::Test {
protected:
  Display() { dialog->setVisible(true); }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog("main");
  MuLayout* layout = MuLayout::create(dialog.get(), "l", MuLayout::Vertical);
};

// At ppmm 4 a resource's pixels are its natural size.
TEST(DisplayImage, LoadsNamedImagesAndBuffers) {
  test::PpmmSetting ppmm{4};
  test::HeadlessToolkit toolkit;
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("x.png"), tqutil::fixtures::png("rgba10x10.png"));
  plat::setResourceDir(dir.path().c_str());
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();

  MuImage* none = MuImage::create(dialog.get(), "none", nullptr, nullptr);
  EXPECT_TRUE(contains(none->getStateText(), "element Image\nvalue <unknown>\nimSize "));
  EXPECT_EQ(none->getPreferredWidth(-1), 0);
  EXPECT_EQ(none->getPreferredHeight(-1), 0);

  MuImage* image = MuImage::create(dialog.get(), "img", "x", nullptr);
  EXPECT_EQ(image->getImageSize(), (Size{10, 10}));
  EXPECT_EQ(image->getPreferredWidth(-1), 10);
  EXPECT_EQ(image->getPreferredHeight(-1), 10);
  EXPECT_TRUE(contains(image->getStateText(), "value x\n"));
  Size asked{6, 4};
  EXPECT_TRUE(image->setImage("x", &asked));
  EXPECT_EQ(image->getImageSize(), asked);
  EXPECT_FALSE(image->setImage("missing", nullptr));
  EXPECT_EQ(image->getImageSize(), Size());
  EXPECT_STREQ(image->getImageName(), "missing");

  // An owned buffer goes with the image; the name is forgotten.
  image->setImageBuffer(new rfb::ManagedPixelBuffer(rfb::PixelFormat::rgb888(),
                                                    rfb::Rect(0, 0, 7, 5)),
                        true);
  EXPECT_EQ(image->getImageSize(), (Size{7, 5}));
  EXPECT_EQ(image->getImageName(), nullptr);
  image->setImage("x", nullptr);
  EXPECT_EQ(headlessDumpTree(*image), "image img pos 8,8 size 384,284 shown 0 enabled 1 x\n");
}

TEST_F(Display, LinesAreThinAlongAndTheirThicknessAcross) {
  struct Case {
    bool horizontal;
    bool etched;
    int thickness;
    Size preferred;
  } cases[] = {
      {true, true, 5, {1, 2}},
      {true, false, 5, {1, 5}},
      {false, true, 5, {2, 1}},
      {false, false, 3, {3, 1}},
      {true, false, -4, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.etched) +
                 std::to_string(c.thickness));
    MuLine* line = MuLine::create(layout, "line", c.horizontal, c.etched, c.thickness);
    EXPECT_EQ(line->getPreferredWidth(-1), c.preferred.width);
    EXPECT_EQ(line->getPreferredHeight(-1), c.preferred.height);
    layout->removeChild(line);
  }
  MuLine* etched = MuLine::create(layout, "etched", true, true, 5);
  int styled = MuCommonHeadless::of(etched)->getApplyStyleCount();
  etched->setThickness(7);
  EXPECT_EQ(etched->getThickness(), 2u);
  EXPECT_EQ(etched->getPreferredHeight(-1), 2);
  EXPECT_EQ(MuCommonHeadless::of(etched)->getApplyStyleCount(), styled + 1);
  EXPECT_TRUE(contains(etched->getStateText(), "element Line\ntype horizontal type etched\n"));
  MuLine* plain = MuLine::create(layout, "plain", false, false, 1);
  plain->setThickness(7);
  EXPECT_EQ(plain->getPreferredWidth(-1), 7);
  EXPECT_TRUE(contains(plain->getStateText(), "type vertical type color\n"));
}

TEST_F(Display, StaticsKeepTheirStyleAndWrap) {
  MuStatic* heading = MuStatic::create(layout, "h", "Title", MuStatic::Heading);
  EXPECT_TRUE(contains(heading->getStateText(), "element Static\ntype Heading\nbold 1\n"));
  EXPECT_EQ(heading->getOwnStyle()->size, 140);
  EXPECT_EQ(heading->getPreferredHeight(-1), 19);
  MuStatic* detail = MuStatic::create(layout, "d", "Small", MuStatic::Detail);
  EXPECT_EQ(detail->getOwnStyle()->size, 110);
  EXPECT_TRUE(contains(detail->getStateText(), "type Detail\nbold 0\n"));

  MuStatic* label = MuStatic::create(layout, "s", "aa bb cc", MuStatic::Text);
  EXPECT_EQ(label->getPreferredWidth(-1), 64);
  EXPECT_EQ(label->getPreferredHeight(40), 32);
  EXPECT_TRUE(contains(label->getStateText(), "bold 0\n"));
  label->setText("Bold", true, true);
  EXPECT_TRUE(label->getTextFlag());
  label->setText("Still bold", false, false);
  EXPECT_TRUE(contains(label->getStateText(), "label Still bold\nelement Static\ntype Text\nbold 1\n"));
  EXPECT_FALSE(label->getTextFlag());
  EXPECT_EQ(headlessDumpTree(*label), "static l.s pos 0,0 size 0,0 shown 1 enabled 1 Still bold\n");
}

class LinkRecorder : public plat::Markup::LinkCallback {
public:
  bool linkClicked(const char* url) override {
    clicked.push_back(url);
    return true;
  }
  std::vector<std::string> clicked;
};

TEST_F(Display, RichTextLinksAreClickedByIndex) {
  LinkRecorder handler;
  MuText* text = MuText::create(
      layout, "t", "<div>See <a href=\"https://one.example\">one</a> and <a href=\"app://two\">two</a></div>",
      &handler, 0);
  EXPECT_EQ(text->getLinks(), (std::vector<std::string>{"https://one.example", "app://two"}));
  EXPECT_TRUE(contains(text->getStateText(), "element Text\n0 https://one.example\n1 app://two\n"));
  struct Case {
    const char* argument;
    int answer;
  } cases[] = {{"0", 1}, {"1", 1}, {"2", 0}, {"-1", 0}, {"x", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument ? c.argument : "(null)");
    EXPECT_EQ(text->performCommand("click", c.argument), c.answer);
  }
  EXPECT_EQ(text->performCommand("press", "0"), 0);
  // The disabled flag is not consulted.
  text->setEnabled(false);
  EXPECT_EQ(text->performCommand("click", "1"), 1);
  EXPECT_EQ(handler.clicked,
            (std::vector<std::string>{"https://one.example", "app://two", "app://two"}));
  EXPECT_EQ(headlessDumpTree(*text), "text l.t pos 0,0 size 0,0 shown 1 enabled 0 See one and two\n");
  EXPECT_EQ(text->getPreferredWidth(-1), 15 * 8);

  // A new text empties the links; invalid markup leaves none.
  text->setText("<div>plain</div>");
  EXPECT_TRUE(text->getLinks().empty());
  text->setText("<a href=\"x\">open");
  EXPECT_TRUE(text->getLinks().empty());
  text->setLinkHandler(nullptr);
  text->setText("<a href=\"x\">y</a>");
  EXPECT_EQ(text->performCommand("click", "0"), 0);

  MuText* literal = MuText::createWithText(layout, "lit", "a<b & c");
  EXPECT_EQ(static_cast<MuTextHeadless*>(literal)->getPlainText(), "a<b & c");
  EXPECT_EQ(literal->getTextFlags(), 1u);
  MuText* bold = MuText::createWithMarkup(layout, "bold", "Strong");
  EXPECT_STREQ(bold->getLabel(), "<b>Strong</b>");
}

// A creator whose text counts the times its text is set.
class CountingText : public MuTextHeadless {
public:
  using MuTextHeadless::MuTextHeadless;
  void setText(const char* markup) override {
    sets.push_back(markup ? markup : "(null)");
    MuTextHeadless::setText(markup);
  }
  static std::vector<std::string> sets;
};
std::vector<std::string> CountingText::sets;

TEST_F(Display, TheGenericCreateSetsTheTextOnce) {
  MuText* (*headlessCreator)(MuContainer*, const char*, const char*, plat::Markup::LinkCallback*,
                             uint32_t) = muTextFactory;
  muTextFactory = [](MuContainer* parent, const char* id, const char*,
                     plat::Markup::LinkCallback* handler, uint32_t flags) -> MuText* {
    return new CountingText(parent, id, handler, flags);
  };
  MuText* text = MuText::create(layout, "t", "<b>x</b>", nullptr, 0);
  muTextFactory = headlessCreator;
  EXPECT_EQ(CountingText::sets, std::vector<std::string>{"<b>x</b>"});
  EXPECT_EQ(text->getParent(), layout);
  EXPECT_EQ(layout->findByPath("t"), text);
}

class KeyTaker : public MuSuperbox::KeyCallback {
public:
  bool superboxKey(MuSuperbox*, uint32_t keysym) override {
    keys.push_back(keysym);
    return keysym == taken;
  }
  uint32_t taken = 0;
  std::vector<uint32_t> keys;
};

TEST_F(Display, SuperboxPopupFollowsTheBoxAndTheKeys) {
  const uint32_t escape = 0xFF1B, enter = 0xFF0D, tab = 0xFF09, keypadEnter = 0xFF8D;
  KeyTaker keys;
  MuSuperbox* box = MuSuperbox::create(layout, "b", "Find", &keys, 120);
  MuDialog* popup = box->getPopup();
  EXPECT_STREQ(popup->getId(), "main_l_b_popup");
  EXPECT_EQ(popup->getMargin(), 0);
  EXPECT_EQ(popup->getOwner(), dialog.get());
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(box->getBox(0), box);
  EXPECT_EQ(box->getBox(1), nullptr);
  EXPECT_EQ(box->getPreferredWidth(-1), 4 * 8 + 8 + 200);
  EXPECT_EQ(box->getPreferredHeight(-1), 24);

  dialog->setPosition(Point{100, 50});
  dialog->relayout();
  Point at = box->getDialogPosition();
  box->showPopup(true);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->getPosition(), (Point{at.x, at.y + 24}));
  EXPECT_EQ(popup->getSize(), (Size{box->getSize().width, 120}));
  EXPECT_EQ(at, (Point{100 + 16, 50 + 16}));

  EXPECT_TRUE(box->handleKey(escape));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(box->handleKey(escape));
  box->showPopup(true);
  EXPECT_FALSE(box->handleKey(keypadEnter));
  EXPECT_FALSE(popup->isVisible());
  box->showPopup(true);
  EXPECT_FALSE(box->handleKey(tab));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(box->handleKey('a'));
  EXPECT_EQ(keys.keys, (std::vector<uint32_t>{escape, escape, enter, tab, 'a'}));

  // The callback comes first: a key it takes leaves the list alone.
  box->showPopup(true);
  keys.taken = escape;
  EXPECT_TRUE(box->handleKey(escape));
  EXPECT_TRUE(popup->isVisible());

  // "pressenter" whose callback refuses Return answers 0 and hides the list.
  EXPECT_EQ(box->performCommand("pressenter", nullptr), 0);
  EXPECT_FALSE(popup->isVisible());
  keys.taken = enter;
  EXPECT_EQ(box->performCommand("pressenter", nullptr), 1);

  EXPECT_EQ(box->performCommand("settext", "new\ntext"), 1);
  EXPECT_STREQ(box->getText().str(), "new\ntext");
  EXPECT_EQ(box->performCommand("settext", nullptr), 0);
  EXPECT_TRUE(contains(box->getStateText(),
                       "element Superbox\nvalue new\\ntext\npopup-dialogid main_l_b_popup\n"));
  box->setLocked(true);
  EXPECT_EQ(box->performCommand("settext", "x"), 0);
  EXPECT_EQ(box->performCommand("pressenter", nullptr), 0);
  box->setLocked(false);
  box->setPlaceholder("Search");
  EXPECT_EQ(static_cast<MuSuperboxHeadless*>(box)->getPlaceholder(), "Search");
  EXPECT_EQ(box->getBoxRect(), (Rect{0, 0, box->getSize().width, 24}));
}

TEST_F(Display, SpinnerImagesFollowTheVariantAndTheAppearance) {
  plat::TimerManager timers(true);
  struct Case {
    bool dark;
    int variant;
    const char* first;
    const char* last;
  } cases[] = {
      {false, 1, "spinnerblack00", "spinnerblack11"},
      {false, 0, "spinner00", "spinner11"},
      {true, 1, "spinner00", "spinner11"},
      {true, 0, "spinnerblack00", "spinnerblack11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dark) + " " + std::to_string(c.variant));
    Appearance appearance(c.dark);
    MuSpinner spinner(layout, c.variant, nullptr);
    ASSERT_EQ(spinner.getFrames().size(), 12u);
    EXPECT_EQ(spinner.getFrames().front(), c.first);
    EXPECT_EQ(spinner.getFrames().back(), c.last);
    EXPECT_STREQ(spinner.getImage()->getImageName(), c.first);
    EXPECT_STREQ(spinner.getImage()->getPath().str(), "l.spinner");
    EXPECT_FALSE(spinner.getImage()->isVisible());
    EXPECT_EQ(spinner.getInterval(), 100);
    spinner.setRunning(true);
    EXPECT_TRUE(spinner.getImage()->isVisible());
    spinner.handleTimeout(nullptr);
    EXPECT_EQ(spinner.getCurrent(), 1);
    spinner.setRunning(false);
    EXPECT_FALSE(spinner.getImage()->isVisible());
    EXPECT_EQ(spinner.getCurrent(), 0);
    EXPECT_STREQ(spinner.getImage()->getImageName(), c.first);
    layout->removeChild(spinner.getImage());
  }
}

// An animation that records the frame it shows on each tick and ends the
// loop after four.
class RecordingAnimation : public MuAnimation {
public:
  RecordingAnimation(MuContainer* parent) : MuAnimation(parent, "anim", 1, "a", nullptr) {
    setFrames({"a", "b", "c"});
  }
  bool handleTimeout(plat::Timer* t) override {
    bool again = MuAnimation::handleTimeout(t);
    shown.push_back(image->getImageName());
    if (shown.size() == 4) {
      os::AppLoop::quit(0);
      return false;
    }
    return again;
  }
  void start() { timer.start(interval); }
  std::vector<std::string> shown;
};

// Ends a loop that hangs.
struct Watchdog : plat::Timer::Callback {
  Watchdog() { timer.start(20000); }
  bool handleTimeout(plat::Timer*) override {
    os::AppLoop::quit(99);
    return false;
  }
  plat::Timer timer{this};
};

TEST_F(Display, AnAnimationWrapsRoundItsFramesOnTheLoop) {
  os::AppLoop loop;
  Watchdog watchdog;
  RecordingAnimation animation(layout);
  animation.start();
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(animation.shown, (std::vector<std::string>{"b", "c", "a", "b"}));
  animation.setFrame(2);
  EXPECT_STREQ(animation.getImage()->getImageName(), "c");
  animation.setFrame(3);
  EXPECT_EQ(animation.getCurrent(), 2);
}

}  // namespace
}  // namespace mui
