// Box layouts, spacers, scroll views and sliders on the headless back-end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuScroll.h"
#include "tqcore/uilibs/mui/MuSlider.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuScrollHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// A leaf with fixed preferred sizes, whatever the room across.
class Sized : public MuElement {
public:
  Sized(MuContainer* parent, const char* id, int width, int height)
      : MuElement(parent, id, nullptr), width(width), height(height) {}
  // Both preferred sizes ignore the room offered, so the layout arithmetic below depends only on
  // width and height.
  int getPreferredWidth(int) const override { return width; }
  int getPreferredHeight(int) const override { return height; }
  int width;
  int height;
};

Sized* addSized(MuContainer* parent, const char* id, int width, int height) {
  return test::adopt(parent, new Sized(parent, id, width, height));
}

// Keeps the layouts' reports, not the leaves' own checks.
struct Overflow : MuLayoutCheckObserver {
  // Only messages containing " layout by " are kept, each prefixed with the element's id, so the
  // expected lists compare whole lines.
  void report(MuElement* element, const char* message) override {
    if (strstr(message, " layout by ")) reports.push_back(std::string(element->getId()) + ": " + message);
  }
  std::vector<std::string> reports;
};

class Layout : public ::testing::Test {
protected:
  // Members initialise in declaration order: the toolkit before the dialog it makes, and the
  // dialog before the box added to it. They are destroyed in the reverse order.
  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  test::TestBox* box = test::addBox(dialog.get(), "box");
};

TEST_F(Layout, ChildrenShareTheRoomByTheirSpecs) {
  MuLayout* layout = MuLayout::create(box, "v", MuLayout::Vertical);
  layout->setSpacing(8);
  Sized* natural = addSized(layout, "natural", 10, 20);
  Sized* fixed = addSized(layout, "fixed", 10, 99);
  Sized* one = addSized(layout, "one", 10, 4);
  Sized* three = addSized(layout, "three", 10, 4);
  Sized* hidden = addSized(layout, "hidden", 10, 500);
  hidden->setVisible(false);
  layout->setChildSpec(fixed, MuLayout::Fixed, 30);
  layout->setChildSpec(one, MuLayout::Stretch, 1);
  layout->setChildSpec(three, MuLayout::Stretch, 3);

  // There are four visible children and three spacings of 8; the hidden child takes neither.
  // natural is 20 at 0 and fixed is 30 at 28. The free room is 100 - 20 - 30 - 24 = 26, split 1:3,
  // so one gets 6 at 66 and three gets 19 at 80; one pixel is lost to rounding. Every child spans
  // the full width of 50.
  layout->setSize(Size{50, 100});
  struct Expected {
    MuElement* child;
    int y, height;
  } expected[] = {{natural, 0, 20}, {fixed, 28, 30}, {one, 66, 6}, {three, 80, 19}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.child->getId());
    EXPECT_EQ(e.child->getPosition(), (Point{0, e.y}));
    EXPECT_EQ(e.child->getSize(), (Size{50, e.height}));
  }
  // The natural child's spec size reads back as its preferred height.
  EXPECT_EQ(layout->getChildSpec(natural)->size, 20);
  Overflow fits;
  layout->checkLayout(fits);
  EXPECT_EQ(fits.reports, std::vector<std::string>{});

  // Too little room: the free room is clamped, the check names the excess.
  layout->setSize(Size{50, 40});
  // At height 40 the free room is 40 - 54 = -14, which is clamped to 0. The stretch children get
  // no height, and three lands at 20 + 8 + 30 + 8 + 0 + 8 = 74.
  EXPECT_EQ(one->getSize().height, 0);
  EXPECT_EQ(three->getPosition().y, 74);
  Overflow overflow;
  // Each excess is where the child ends past 40: fixed ends at 58, one at 66 and three at 74.
  layout->checkLayout(overflow);
  EXPECT_EQ(overflow.reports,
            (std::vector<std::string>{"fixed: Overflowing V layout by 18 units",
                                      "one: Overflowing V layout by 26 units",
                                      "three: Overflowing V layout by 34 units"}));

  // 20 + 30 + 4 * max(4 / 1, 4 / 3) + 3 spacings; across: the widest.
  EXPECT_EQ(layout->getPreferredHeight(50), 20 + 30 + 16 + 24);
  // Across a vertical layout the preferred width is that of the widest child, 10.
  EXPECT_EQ(layout->getPreferredWidth(100), 10);
  // Only the tail of the state text is compared, so whatever precedes the layout's own lines is
  // left out.
  EXPECT_STREQ(layout->getStateText().str() + strlen(layout->getStateText().str()) -
                   strlen("element Layout\ntype Vertical\n"),
               "element Layout\ntype Vertical\n");
  // A spec for an element that is not a child is a fatal assertion naming both ids.
  EXPECT_DEATH(layout->setChildSpec(box, 1, 1),
               "Assertion 'i != children.end\\(\\)' failed.*Element 'box' is not a child of "
               "'box.v'");
}

TEST_F(Layout, AlignmentAcrossTheAxis) {
  MuLayout* layout = MuLayout::create(box, "v", MuLayout::Vertical);
  struct Case {
    uint32_t align;
    int preferred;
    int x, width;
  } cases[] = {
      {MuLayout::AlignCentre, 30, 35, 30}, {MuLayout::AlignCentre, 120, 0, 101},
      {MuLayout::AlignStart, 30, 0, 30},   {MuLayout::AlignEnd, 30, 71, 30},
      {MuLayout::AlignFill, 30, 0, 101},   {0x70, 30, 0, 30},
  };
  for (const Case& c : cases) {
    // The trace value packs the alignment and the preferred width into one number.
    SCOPED_TRACE(c.align * 1000 + c.preferred);
    Sized* child = addSized(layout, "c", c.preferred, 10);
    layout->setChildSpec(child, c.align, 1);
    // Across a width of 101, a centred child of 30 sits at (101 - 30) / 2 = 35 after truncation. A
    // child of 120 is cut to 0..101. AlignEnd puts it at 71, and AlignFill spreads it over 101.
    // The value 0x70 places it like AlignStart.
    layout->setSize(Size{101, 50});
    EXPECT_EQ(child->getPosition().x, c.x);
    EXPECT_EQ(child->getSize().width, c.width);
    // Removing each child before the next case keeps a single child in the layout, as the count
    // after the loop confirms.
    layout->removeChild(child);
  }
  EXPECT_EQ(layout->getChildCount(), 0);
  // Without visible children a layout prefers nothing, not minus the spacing.
  EXPECT_EQ(layout->getPreferredHeight(10), 0);
  EXPECT_EQ(layout->getPreferredWidth(10), 0);
}

TEST_F(Layout, HorizontalPreferredSizesAskTheChildren) {
  MuLayout* row = MuLayout::create(box, "h", MuLayout::Horizontal);
  row->setSpacing(8);
  row->setDefaultFlags(MuLayout::Stretch);
  addSized(row, "a", 50, 7);
  addSized(row, "b", 80, 9);
  // Both children stretch at equal weights, so the per-unit wish is the larger preferred width,
  // 80. Two units take 160, plus one spacing.
  EXPECT_EQ(row->getPreferredWidth(10), 160 + 8);
  EXPECT_EQ(row->getPreferredHeight(200), 9);
  // Of 208, 8 goes to the spacing and each child gets 100. The second therefore starts at 100 + 8
  // = 108 and fills the height of 20.
  row->setSize(Size{208, 20});
  EXPECT_EQ(row->getChild(1)->getPosition(), (Point{108, 0}));
  EXPECT_EQ(row->getChild(1)->getSize(), (Size{100, 20}));
}

TEST_F(Layout, SectionGapsAndMoves) {
  MuLayout* layout = MuLayout::create(box, "v", MuLayout::Vertical);
  MuElement* before = addSized(layout, "before", 1, 1);
  // addSectionGap(true) inserts a spacer child with a Fixed spec of sectionGap - spacing. The test
  // expects the child added after it to get Stretch flags, while the one before keeps 0.
  layout->addSectionGap(true);
  MuElement* after = addSized(layout, "after", 1, 1);
  const Mui::Metrics& m = Mui::metrics();
  ASSERT_EQ(layout->getChildCount(), 3);
  EXPECT_STREQ(layout->getChild(1)->getTypeName(), "spacer");
  EXPECT_EQ(layout->getChildSpec(layout->getChild(1))->flags, uint32_t(MuLayout::Fixed));
  EXPECT_EQ(layout->getChildSpec(layout->getChild(1))->size, m.sectionGap - m.spacing);
  EXPECT_EQ(layout->getChildSpec(before)->flags, 0u);
  EXPECT_EQ(layout->getChildSpec(after)->flags, uint32_t(MuLayout::Stretch));

  // Moves reorder the children but keep each child's spec, as the final flags check shows.
  layout->moveChild(after, MuLayout::MoveFront, nullptr);
  EXPECT_EQ(layout->getChild(0), after);
  layout->moveChild(after, MuLayout::MoveAfter, before);
  EXPECT_EQ(layout->getChild(1), after);
  layout->moveChild(after, MuLayout::MoveBefore, before);
  EXPECT_EQ(layout->getChild(0), after);
  layout->moveChild(after, MuLayout::MoveBefore, box);  // not a child: the end
  EXPECT_EQ(layout->getChild(-1), after);
  EXPECT_EQ(layout->getChildSpec(after)->flags, uint32_t(MuLayout::Stretch));
}

TEST_F(Layout, AHiddenSpacerKeepsItsSize) {
  MuSpacer* spacer = MuSpacer::create(box, 12, 34);
  EXPECT_EQ(spacer->getPreferredWidth(1), 12);
  EXPECT_EQ(spacer->getPreferredHeight(1), 34);
  spacer->setSize(Size{5, 6});
  spacer->setPosition(Point{7, 8});
  EXPECT_STREQ(spacer->getStateText().str(), "7,8 5x6");
  // While hidden the spacer reports a 0 x 0 size, but the last set size comes back when it is
  // shown again.
  spacer->setVisible(false);
  EXPECT_FALSE(spacer->isVisible());
  EXPECT_EQ(spacer->getSize(), (Size{0, 0}));
  spacer->setVisible(true);
  EXPECT_EQ(spacer->getSize(), (Size{5, 6}));
}

TEST_F(Layout, ScrollBarsFollowTheChild) {
  struct Case {
    int style;
    int childWidth, childHeight;
    bool h, v;
    Size content;
  } cases[] = {
      {0x1, 50, 50, false, false, {100, 100}},
      {0x1, 50, 200, false, true, {85, 200}},
      // Too tall and exactly as wide: the vertical bar's width makes it too wide.
      {0x3, 100, 200, true, true, {100, 200}},
      {0x3, 300, 50, true, false, {300, 85}},
      {0x0, 300, 300, false, false, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style * 1000000 + c.childWidth * 1000 + c.childHeight);
    MuScroll* scroll = MuScroll::create(box, "scroll", c.style);
    Sized* child = addSized(scroll, "child", c.childWidth, c.childHeight);
    Size size{100, 100};
    Size content;
    // h and v start true to show that computeViewport overwrites both.
    bool h = true, v = true;
    // Each bar turned on takes 15 from size. A child taller than the view gets the vertical bar
    // and is stretched to the remaining width of 85. Under style 0x3, a child 100 wide then also
    // needs the horizontal bar. Under style 0x0 no bar appears, and the child is squeezed to 100 x
    // 100.
    scroll->computeViewport(size, content, &h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(size, (Size{100 - (c.v ? 15 : 0), 100 - (c.h ? 15 : 0)}));
    // The headless view lays out the child the same way.
    scroll->setSize(Size{100, 100});
    EXPECT_EQ(child->getSize(), c.content);
    box->removeChild(scroll);
  }

  // With a border: 1 px each side; the dump shows the bars.
  MuScroll* scroll = MuScroll::create(box, "scroll", 0x5);
  // The chrome is the 15 px bar plus 1 px of border on each side across, and the two border pixels
  // down.
  EXPECT_EQ(scroll->getChromeSize(), (Size{17, 2}));
  Size empty{40, 40};
  Size content;
  bool h = true, v = true;
  scroll->computeViewport(empty, content, &h, &v);
  EXPECT_FALSE(h || v);
  EXPECT_EQ(content, (Size{40, 40}));
  Sized* child = addSized(scroll, "child", 30, 60);
  // Inside 42 x 42 the border leaves 40 x 40. The 60-high child needs the vertical bar, which
  // leaves a width of 40 - 15 = 25.
  scroll->setSize(Size{42, 42});
  EXPECT_EQ(child->getSize(), (Size{25, 60}));
  EXPECT_EQ(headlessDumpTree(*scroll),
            "scroll box.scroll pos 0,0 size 42,42 shown 0 enabled 1 bars 0 1\n"
            "  element box.scroll.child pos 0,0 size 25,60 shown 0 enabled 1\n");
  EXPECT_EQ(scroll->getPreferredHeight(100), 60 - 17 + 2);
  EXPECT_EQ(scroll->getPreferredWidth(100), 30 - 2 + 17);
  // A maximum content size caps the preferred height at 20.
  scroll->setMaxContentSize(Size{20, 20});
  EXPECT_EQ(scroll->getPreferredHeight(100), 20);
  scroll->scrollTo(Point{3, 9});
  EXPECT_EQ(scroll->getVisibleRect(), (Point{3, 9}));
  scroll->removeChild(child);
  scroll->setSize(Size{50, 50});
  EXPECT_EQ(scroll->getChildCount(), 0);
  EXPECT_STREQ(scroll->getStateText().str() + strlen(scroll->getStateText().str()) -
                   strlen("element Scroll\nstyle 5\n"),
               "element Scroll\nstyle 5\n");
}

TEST_F(Layout, SlidersTakeClicksWhenEnabledAndShown) {
  // The dialog is shown first because the slider takes clicks only when it is shown.
  dialog->setVisible(true);
  MuSlider* slider = MuSlider::create(box, "slider", 0);
  MuSlider* vertical = MuSlider::create(box, "vertical", MuSlider::Vertical);
  slider->setRange(0, 10);
  struct Counter : MuObserver {
    void notify(MuElement*, uint32_t code) override { codes.push_back(code); }
    std::vector<uint32_t> codes;
  } counter;
  slider->setObserver(&counter, true);
  // A valid click sets the value and notifies the observer once, with code 0.
  EXPECT_EQ(slider->performCommand("click", "5"), 1);
  EXPECT_EQ(slider->getValue(), 5);
  EXPECT_EQ(counter.codes, std::vector<uint32_t>{0});
  // Empty, non-numeric and trailing-garbage arguments are refused, as is a number past the int
  // range. Value and notifications stay unchanged.
  for (const char* bad : {"", "x", "5x", "99999999999"}) {
    EXPECT_EQ(slider->performCommand("click", bad), 0) << bad;
  }
  EXPECT_EQ(slider->performCommand("click", nullptr), 0);
  EXPECT_EQ(slider->performCommand("press", "3"), 0);
  slider->setEnabled(false);
  // While the slider is disabled, even a valid click is refused.
  EXPECT_EQ(slider->performCommand("click", "7"), 0);
  EXPECT_EQ(slider->getValue(), 5);
  EXPECT_EQ(counter.codes.size(), 1u);
  slider->setObserver(&counter, false);

  // A horizontal slider prefers 28 down and nothing along; the vertical one is the reverse.
  EXPECT_EQ(slider->getPreferredHeight(100), 28);
  EXPECT_EQ(slider->getPreferredWidth(100), 0);
  EXPECT_EQ(vertical->getPreferredWidth(100), 28);
  EXPECT_EQ(vertical->getPreferredHeight(100), 0);
  std::string state = slider->getStateText().str();
  EXPECT_NE(state.find("element Slider\nvalue 5\nmin 0\nmax 10\n"), std::string::npos) << state;
  // The dump shows the disabled state followed by the value 5.
  EXPECT_NE(headlessDumpTree(*slider).find("enabled 0 5\n"), std::string::npos);
}

}  // namespace
}  // namespace mui
