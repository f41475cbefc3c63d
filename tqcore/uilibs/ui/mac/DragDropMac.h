// Drag and drop of a view on Cocoa: ui::DragDropMac, the drag controller a
// ui::CustomView makes when drag and drop is enabled (source: a press that
// moves past the drag threshold starts a drag carrying the callback's
// bytes; destination: a drag carrying an accepted type is offered to the
// callback), and ui::DragDropDataMac, the bytes of one data type on the
// pasteboard under the private type "com.<company>.<app>.<type name>".
// On GNUstep a drag starts with NSView's dragImage:at:offset:event:
// pasteboard:source:slideBack: and the drag pasteboard. This program
// enables none. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSDragging.h>
#import <AppKit/NSImage.h>
#import <AppKit/NSPasteboard.h>
#import <AppKit/NSPasteboardItem.h>
#import <AppKit/NSView.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/tqutil/DragDropData.h"
#include "tqcore/base/tqutil/DragThreshold.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace ui {

// The image shown under the pointer while an item is dragged.
class DragImageProvider {
public:
  virtual ~DragImageProvider() {}
  // The image of item itemIndex dragged from (startX, startY), or nil for
  // none, and where the pointer holds it (*offset).
  virtual void getDragImage(int32_t itemIndex, NSImage** image, NSPoint* offset, int32_t startX,
                            int32_t startY) = 0;
};

// "com.<company>.<app>.<typeName>"; the application's company and name must
// be set (os::AppInfo, else its fatal assertion).
NSString* dragPasteboardType(const char* typeName);

class DragDropDataMac : public tqutil::DragDropData, plat::NonCopyable {
public:
  // The source side: the bytes go into a new pasteboard item.
  explicit DragDropDataMac(const char* typeName);
  // The destination side: the bytes are read from the drag's pasteboard.
  DragDropDataMac(const char* typeName, id<NSDraggingInfo> info);

  void getData(plat::MBuf<unsigned char>& out) override;
  void setData(int length, const unsigned char* bytes) override;
  bool hasData() override;

  const std::string& typeName() const { return typeName_; }
  NSString* pasteboardType() const { return pasteboardType_.get(); }
  // The source side's item (nil on the destination side).
  NSPasteboardItem* item() const { return item_.get(); }

private:
  std::string typeName_;
  RetainPtr<NSString> pasteboardType_;
  RetainPtr<NSPasteboard> pasteboard_;
  RetainPtr<NSPasteboardItem> item_;
};

class DragDropMac : plat::NonCopyable {
public:
  // view must conform to NSDraggingSource (else the fatal assertion
  // "[view conformsToProtocol:@protocol(NSDraggingSource)]"); it is not
  // retained. callback and images (may be null) are not owned.
  DragDropMac(tqutil::DragDropCallback* callback, DragImageProvider* images, NSView* view,
              const char* typeName, const std::vector<std::string>& acceptedTypes);
  ~DragDropMac();

  // The pasteboard types of the accepted type names, in order.
  NSArray* acceptedPasteboardTypes() const;

  // Source side, from the view's mouse handler.
  void mouseDown(int32_t x, int32_t y);
  void mouseDragged(NSEvent* event, int32_t x, int32_t y);
  // The drag session ended (draggingEnded:).
  void dragEnded();

  // Destination side, from the view's NSDraggingDestination methods.
  NSDragOperation draggingEntered(id<NSDraggingInfo> info);
  NSDragOperation draggingUpdated(id<NSDraggingInfo> info);
  BOOL performDragOperation(id<NSDraggingInfo> info);

  bool dragArmed() const { return armed_; }
  bool dropAccepted() const { return dropAccepted_; }

private:
  void startDrag(NSEvent* event, int32_t x, int32_t y);
  // The first accepted type name on the drag's pasteboard, or null.
  const std::string* firstAcceptedOnPasteboard(id<NSDraggingInfo> info) const;

  tqutil::DragDropCallback* callback_;
  DragImageProvider* images_;
  NSView* view_;
  RetainPtr<NSImage> image_;
  std::unique_ptr<DragDropDataMac> data_;
  bool armed_ = false;
  bool dropAccepted_ = false;
  tqutil::DragThreshold threshold_{0, 0};
  int32_t startX_ = 0;
  int32_t startY_ = 0;
  bool dragStarted_ = false;  // the threshold fired since the last press
  std::string typeName_;
  std::vector<std::string> acceptedTypes_;
  int32_t itemIndex_ = -1;
};

}  // namespace ui
