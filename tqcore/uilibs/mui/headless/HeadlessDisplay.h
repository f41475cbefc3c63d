// The headless back-ends of images, lines, statics, rich texts and
// superboxes. They keep what a screen would show and measure with the
// headless text metrics (HeadlessText.h):
// - an image loads through mui::ImgMac's pixel buffers at backing scale 1
//   and prefers the loaded size, 0 x 0 without one;
// - a line is 1 px along its length; across, its thickness (mui::MuLine);
// - a static prefers its text, wrapped at the width asked; a heading gets
//   weight 700 and size 140, a detail size 110;
// - a rich text prefers its markup's plain text;
// - a superbox keeps its text and placeholder, its box is (0, 0, width,
//   24), and it prefers its label column + 200 by 24.
#pragma once

#include <string>

#include "tqcore/uilibs/mui/ImgMac.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLine.h"
#include "tqcore/uilibs/mui/MuStatic.h"
#include "tqcore/uilibs/mui/MuSuperbox.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"

namespace mui {

class MuImageHeadless : public MuImage {
public:
  // Sets the image name at size (null: the image's own).
  MuImageHeadless(MuContainer* parent, const char* id, const char* imageName, const Size* size);

  bool setImage(const char* name, const Size* size) override;
  void setImageBuffer(rfb::PixelBuffer* buffer, bool owned) override;
  Size getImageSize() const override;
  int getPreferredWidth(int) const override { return getImageSize().width; }
  int getPreferredHeight(int) const override { return getImageSize().height; }

private:
  ImgMac holder;
};

class MuLineHeadless : public MuLine {
public:
  MuLineHeadless(MuContainer* parent, const char* id, bool horizontal, bool etched,
                 int thickness);
};

class MuStaticHeadless : public MuStatic {
public:
  MuStaticHeadless(MuContainer* parent, const char* id, const char* text, int style);

  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
};

class MuTextHeadless : public MuText {
public:
  MuTextHeadless(MuContainer* parent, const char* id, plat::Markup::LinkCallback* linkHandler,
                 uint32_t flags);

  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  // The markup's plain text, paragraphs on lines of their own.
  std::string getPlainText() const;
};

class MuSuperboxHeadless : public MuSuperbox {
public:
  MuSuperboxHeadless(MuContainer* parent, const char* id, const char* label,
                     KeyCallback* keyCallback, int popupHeight);

  plat::String getText() const override { return plat::String(text.c_str()); }
  void setText(const char* text) override { this->text = text ? text : ""; }
  void setPlaceholder(const char* text) override { placeholder = text ? text : ""; }
  Rect getBoxRect() const override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  int getDefaultWidth() const override;

  const std::string& getPlaceholder() const { return placeholder; }

private:
  std::string text;
  std::string placeholder;
};

// Fills the hooks of the types above and of the auto-hider, and their dump
// values; installHeadlessCreators calls it.
void installHeadlessDisplayCreators();

}  // namespace mui
