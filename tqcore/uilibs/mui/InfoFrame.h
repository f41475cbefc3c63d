// mui::InfoFrame: a bordered frame on the "helpBg" background that shows a
// message in "helpText" beside an icon of its kind (success, warning,
// error, locked, default, preference), with an optional link below it.
// Links in the message and the link, whose target is
// "app://infoframe//<id>", go to the owner as text. It starts hidden and
// shows itself while it has a message.
//
//   InfoFrame info(layout, "info", this);
//   info.setMessage(InfoFrame::Error, "Could not connect.", "Retry");
#pragma once

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/String.h"

namespace mui {

class MuContainer;
class MuFrame;
class MuImage;
class MuLayout;
class MuSpacer;
class MuText;

class InfoFrame {
public:
  enum Kind { Success = 0, Warning = 1, Error = 2, Locked = 3, Default = 4, Preference = 5 };

  // The name of the link's action.
  static const char* const notifyName;

  // Builds the hidden frame id in parent; owner (not owned, may be null)
  // hears the clicked links.
  InfoFrame(MuContainer* parent, const char* id, plat::Markup::LinkCallback* owner);
  // Removes the frame from its parent, which deletes it; the parent must
  // still be there.
  ~InfoFrame();
  InfoFrame(const InfoFrame&) = delete;
  InfoFrame& operator=(const InfoFrame&) = delete;

  // Shows text (markup) with the icon of kind (an unknown kind shows the
  // default icon) and, with linkText, a link below it; null or empty text
  // hides the frame. Lays the layouts out again.
  void setMessage(int kind, const char* text, const char* linkText);

  MuFrame* getFrame() const { return frame; }
  MuImage* getIcon() const { return icon; }
  MuText* getText() const { return text; }
  // The link, or null while there is none.
  MuText* getLink() const { return link; }

private:
  MuContainer* parent;
  plat::Markup::LinkCallback* owner;
  plat::String id;
  MuFrame* frame;
  MuLayout* split;
  MuImage* icon;
  MuLayout* textLayout;
  MuText* text;
  MuSpacer* spacer = nullptr;
  MuText* link = nullptr;
};

}  // namespace mui
