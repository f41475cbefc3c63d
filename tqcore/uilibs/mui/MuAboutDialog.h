// mui::MuAboutDialog: the standard about box, a dialog "aboutdlg" titled
// "<display name> - About" with the application's image beside the product
// information and an OK button. OK, Return and Escape hide it; its owner
// shows it (getDialog()->setVisible(true)) and deletes it.
#pragma once

#include <memory>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuObserver.h"

namespace mui {

class MuButtonBar;
class MuImage;
class MuLayout;
class MuText;

class MuAboutDialog : public MuObserver {
public:
  // Builds the hidden dialog, sized from "ppmm" and "TextSizeFactor".
  // imageName null: the application's name (os::AppInfo).
  MuAboutDialog(MuDialog* owner, NativeWindow parentWindow, const char* imageName);
  // Stops observing, then deletes the button bar and the dialog.
  ~MuAboutDialog() override;
  MuAboutDialog(const MuAboutDialog&) = delete;
  MuAboutDialog& operator=(const MuAboutDialog&) = delete;

  // Code 7 (appearance changed) reloads the image of the dark variant; code
  // 1 from a button of the box hides it.
  void notify(MuElement* source, uint32_t code) override;

  // With a dark variant, the image "<name>_darkbg" is shown in dark mode;
  // reloads the image.
  void setDarkVariant(bool darkVariant);

  MuDialog* getDialog() const { return dialog.get(); }
  MuImage* getImage() const { return image; }
  MuText* getText() const { return text; }

private:
  void loadImage();

  std::unique_ptr<MuDialog> dialog;
  MuLayout* layout = nullptr;
  MuLayout* row = nullptr;
  plat::String imageName;
  MuImage* image = nullptr;
  MuText* text = nullptr;
  std::unique_ptr<MuButtonBar> buttons;
  bool darkVariant = false;
};

}  // namespace mui
