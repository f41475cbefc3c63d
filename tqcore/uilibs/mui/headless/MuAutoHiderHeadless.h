// mui::MuAutoHiderHeadless: the auto-hider of the headless back-end. Its
// root is a bordered frame without parent on the "contentBg" background;
// its ui::AutoHider slides over a headless widget that records each
// position it is given, answers the panel size given at creation and the
// size of the dialog it is attached to (0 x 0 before), and is flipped. The
// root frame's dump value is "shown %d progress %g".
#pragma once

#include <memory>
#include <vector>

#include "tqcore/uilibs/mui/MuAutoHider.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"

namespace mui {

class MuAutoHiderHeadless : public MuAutoHider {
public:
  // The slide's widget: the hider with its panel geometry.
  class Slider : public ui::AutoHider, public ui::AutoHider::Widget {
  public:
    Slider(int edge, int visibleInset, ui::AutoHider::Callback* callback, Size panel,
           MuElement* root);

    // Records the position and moves the root there.
    void setPosition(int x, int y) override;
    void getSize(int& width, int& height) override;
    // The attached dialog's size; 0 x 0 before, or once it is gone.
    void getParentSize(int& width, int& height) override;
    bool isFlipped() override { return true; }

    void setHost(NativeWindow window) { host = window; }
    // The registered dialog whose window the panel is in, or null.
    MuDialog* getHost() const;
    const std::vector<Point>& getPositions() const { return positions; }

  private:
    Size panel;
    MuElement* root;
    NativeWindow host = nullptr;
    std::vector<Point> positions;
  };

  MuAutoHiderHeadless(const char* id, Size size, int edge, int visibleInset,
                      ui::AutoHider::Callback* target);
  ~MuAutoHiderHeadless() override;

  MuElement* getElement() override;
  // window: a headless dialog's getNativeWindow (the dialog itself).
  void attachToWindow(NativeWindow window) override;
  void setMargins(Size margins) override;
  void setBackground(const char* colour) override;
  void setObserver(MuObserver* observer, bool add) override;
  void relayout() override;

  MuFrame* getFrame() const { return frame.get(); }
  Slider& getSlider() { return *slider; }

  // The dump value of a frame: "shown %d progress %g" for the root of an
  // auto-hider, else nothing.
  static std::string frameDumpValue(const MuElement& element);

private:
  std::unique_ptr<MuFrame> frame;
  std::unique_ptr<Slider> slider;
};

}  // namespace mui
