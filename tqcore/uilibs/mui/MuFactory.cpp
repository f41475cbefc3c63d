/*
 * Defines the storage for the creator hooks declared in MuFactory.h. Each is a namespace-scope
 * function pointer that starts as null through constant initialisation, so it is already null
 * before any start-up code can install a creator. The header's extern declarations are visible
 * here, so each definition's type must match its declaration exactly or the file does not compile.
 */
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuButton* (*muButtonFactory)(MuContainer*, const char*, const char*, int, uint32_t) = nullptr;
MuCheck* (*muCheckFactory)(MuContainer*, const char*, const char*, int, MuCheck*,
                           const char*) = nullptr;
MuChoice* (*muChoiceFactory)(MuContainer*, const char*, const char*, uint32_t) = nullptr;
// Only the dialog hook takes no parent container; it gets an owning dialog and a native window
// instead.
MuDialog* (*muDialogFactory)(const char*, const char*, Size, uint32_t, MuDialog*,
                             NativeWindow) = nullptr;
MuEdit* (*muEditFactory)(MuContainer*, const char*, const char*, int, uint32_t) = nullptr;
MuFrame* (*muFrameFactory)(MuContainer*, const char*, const char*, int) = nullptr;
MuImage* (*muImageFactory)(MuContainer*, const char*, const char*, const Size*) = nullptr;
MuLayout* (*muLayoutFactory)(MuContainer*, const char*, int) = nullptr;
MuLine* (*muLineFactory)(MuContainer*, const char*, bool, bool, int) = nullptr;
MuList* (*muListFactory)(MuContainer*, const char*, int, uint32_t) = nullptr;
MuPager* (*muPagerFactory)(MuContainer*, const char*, int) = nullptr;
MuScroll* (*muScrollFactory)(MuContainer*, const char*, int) = nullptr;
MuSlider* (*muSliderFactory)(MuContainer*, const char*, int) = nullptr;
MuSplitter* (*muSplitterFactory)(MuContainer*, const char*, bool, int, uint32_t) = nullptr;
MuStatic* (*muStaticFactory)(MuContainer*, const char*, const char*, int) = nullptr;
MuText* (*muTextFactory)(MuContainer*, const char*, const char*, plat::Markup::LinkCallback*,
                         uint32_t) = nullptr;

}  // namespace mui
