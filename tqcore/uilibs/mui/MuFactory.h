// The element factory hooks: one process-wide creator per element type,
// null until a back-end installs it (mui::installHeadlessCreators, or the
// Mac creators at start-up). A type's generic create function calls its hook
// through MUI_FACTORY_CALL, which turns an empty hook into the fatal
// assertion named after it ("muButtonFactory"), then hands the element to
// its parent's addChild:
//
//   MuButton* MuButton::create(MuContainer* parent, const char* id,
//                              const char* label, int style, uint32_t flags) {
//     MuButton* button = MUI_FACTORY_CALL(muButtonFactory, parent, id, label, style, flags);
//     parent->addChild(button);
//     return button;
//   }
//
// A creator constructs the back-end's subclass with its mui::MuCommon and
// returns it; it does not add it. Hooks are never cleared.
#pragma once

#include <cstdint>
#include <utility>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/Geometry.h"

namespace mui {

class MuButton;
class MuCheck;
class MuChoice;
class MuContainer;
class MuDialog;
class MuEdit;
class MuFrame;
class MuImage;
class MuLayout;
class MuLine;
class MuList;
class MuPager;
class MuScroll;
class MuSlider;
class MuSplitter;
class MuStatic;
class MuText;

// A platform window (an NSWindow on the Mac), or null.
typedef void* NativeWindow;

// Calls hook with args; an empty hook is the fatal assertion hookName.
template <typename R, typename... Params, typename... Args>
R* callFactory(R* (*hook)(Params...), const char* hookName, Args&&... args) {
  if (!hook) ::plat::assertionFailed(PLAT_ASSERTION(hookName));
  return hook(std::forward<Args>(args)...);
}

// The hooks of the types whose arguments are settled; the auto-hider, the
// popup menu, the superbox and the progress bar declare theirs with their
// classes. Arguments in the order of the create functions.
extern MuButton* (*muButtonFactory)(MuContainer* parent, const char* id, const char* label,
                                    int style, uint32_t flags);
extern MuCheck* (*muCheckFactory)(MuContainer* parent, const char* id, const char* label,
                                  int style, MuCheck* radioSibling, const char* text);
extern MuChoice* (*muChoiceFactory)(MuContainer* parent, const char* id, const char* label,
                                    uint32_t flags);
extern MuDialog* (*muDialogFactory)(const char* id, const char* title, Size size, uint32_t flags,
                                    MuDialog* owner, NativeWindow parentWindow);
extern MuEdit* (*muEditFactory)(MuContainer* parent, const char* id, const char* label,
                                int style, uint32_t flags);
extern MuFrame* (*muFrameFactory)(MuContainer* parent, const char* id, const char* label,
                                  int style);
// requestedSize null: the image's own size.
extern MuImage* (*muImageFactory)(MuContainer* parent, const char* id, const char* imageName,
                                  const Size* requestedSize);
// orientation 0 vertical, 1 horizontal.
extern MuLayout* (*muLayoutFactory)(MuContainer* parent, const char* id, int orientation);
extern MuLine* (*muLineFactory)(MuContainer* parent, const char* id, bool horizontal,
                                bool etched, int thickness);
extern MuList* (*muListFactory)(MuContainer* parent, const char* id, int style, uint32_t flags);
extern MuPager* (*muPagerFactory)(MuContainer* parent, const char* id, int style);
extern MuScroll* (*muScrollFactory)(MuContainer* parent, const char* id, int style);
extern MuSlider* (*muSliderFactory)(MuContainer* parent, const char* id, int style);
extern MuSplitter* (*muSplitterFactory)(MuContainer* parent, const char* id, bool vertical,
                                        int style, uint32_t flags);
extern MuStatic* (*muStaticFactory)(MuContainer* parent, const char* id, const char* text,
                                    int style);
extern MuText* (*muTextFactory)(MuContainer* parent, const char* id, const char* text,
                                plat::Markup::LinkCallback* linkHandler, uint32_t flags);

}  // namespace mui

// hook(args...) through mui::callFactory, naming the hook in the assertion.
#define MUI_FACTORY_CALL(hook, ...) ::mui::callFactory((hook), #hook, __VA_ARGS__)
