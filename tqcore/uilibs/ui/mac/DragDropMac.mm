#include "tqcore/uilibs/ui/mac/DragDropMac.h"

#import <Foundation/NSArray.h>
#import <Foundation/NSData.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/String.h"

namespace ui {

NSString* dragPasteboardType(const char* typeName) {
  plat::String inner = plat::String::format("%s.%s.%s", os::AppInfo::getCompany(),
                                            os::AppInfo::getApp(), typeName);
  plat::String type = plat::String::format("com.%s", inner.str());
  return os::nsStringFromUtf8(type.str());
}

DragDropDataMac::DragDropDataMac(const char* typeName)
    : typeName_(typeName),
      pasteboardType_(dragPasteboardType(typeName)),
      item_(RetainPtr<NSPasteboardItem>::adopt([[NSPasteboardItem alloc] init])) {}

DragDropDataMac::DragDropDataMac(const char* typeName, id<NSDraggingInfo> info)
    : typeName_(typeName),
      pasteboardType_(dragPasteboardType(typeName)),
      pasteboard_([info draggingPasteboard]) {}

bool DragDropDataMac::hasData() {
  NSPasteboard* pasteboard = pasteboard_.get();
  return pasteboard && [[pasteboard types] containsObject:pasteboardType_.get()];
}

void DragDropDataMac::getData(plat::MBuf<unsigned char>& out) {
  if (!hasData())
    return;
  NSData* data = [pasteboard_.get() dataForType:pasteboardType_.get()];
  out.clear();
  out.assign(static_cast<const unsigned char*>([data bytes]), static_cast<int>([data length]));
}

void DragDropDataMac::setData(int length, const unsigned char* bytes) {
  NSData* data = [NSData dataWithBytes:bytes length:static_cast<NSUInteger>(length > 0 ? length : 0)];
  [item_.get() setData:data forType:pasteboardType_.get()];
}

DragDropMac::DragDropMac(tqutil::DragDropCallback* callback, DragImageProvider* images,
                         NSView* view, const char* typeName,
                         const std::vector<std::string>& acceptedTypes)
    : callback_(callback),
      images_(images),
      view_(view),
      typeName_(typeName ? typeName : ""),
      acceptedTypes_(acceptedTypes) {
  PLAT_ASSERT([view conformsToProtocol:@protocol(NSDraggingSource)]);
}

DragDropMac::~DragDropMac() {}

NSArray* DragDropMac::acceptedPasteboardTypes() const {
  NSMutableArray* types = [NSMutableArray array];
  for (const std::string& name : acceptedTypes_)
    [types addObject:dragPasteboardType(name.c_str())];
  return types;
}

void DragDropMac::mouseDown(int32_t x, int32_t y) {
  dragStarted_ = false;
  armed_ = callback_ && callback_->mayStartDrag(x, y, &itemIndex_);
  if (armed_) {
    threshold_ = tqutil::DragThreshold(x, y);
    startX_ = x;
    startY_ = y;
  }
}

void DragDropMac::mouseDragged(NSEvent* event, int32_t x, int32_t y) {
  if (!armed_ || !threshold_.exceeded(x, y))
    return;
  dragStarted_ = true;
  startDrag(event, x, y);
}

void DragDropMac::startDrag(NSEvent* event, int32_t x, int32_t y) {
  data_.reset(new DragDropDataMac(typeName_.c_str()));
  if (!callback_->fillDragData(data_.get(), startX_, startY_))
    return;
  NSImage* image = nil;
  NSPoint offset = NSZeroPoint;
  if (images_)
    images_->getDragImage(itemIndex_, &image, &offset, startX_, startY_);
  image_.reset(image);
  // GNUstep's drag shows an image always: a drag without one shows a
  // transparent point.
  NSImage* shown = image;
  if (!shown)
    shown = [[[NSImage alloc] initWithSize:NSMakeSize(1, 1)] autorelease];
  NSPasteboard* pasteboard = [NSPasteboard pasteboardWithName:NSDragPboard];
  NSString* type = data_->pasteboardType();
  [pasteboard declareTypes:[NSArray arrayWithObject:type] owner:nil];
  NSData* bytes = [data_->item() dataForType:type];
  if (bytes)
    [pasteboard setData:bytes forType:type];
  NSPoint at = NSMakePoint(x - offset.x, y + offset.y);
  [view_ dragImage:shown
                at:at
            offset:NSZeroSize
             event:event
        pasteboard:pasteboard
            source:view_
         slideBack:YES];
}

void DragDropMac::dragEnded() {
  armed_ = false;
  if (dragStarted_) {
    dragStarted_ = false;
    if (callback_)
      callback_->dragEnded();
  }
}

const std::string* DragDropMac::firstAcceptedOnPasteboard(id<NSDraggingInfo> info) const {
  NSArray* types = [[info draggingPasteboard] types];
  for (const std::string& name : acceptedTypes_) {
    if ([types containsObject:dragPasteboardType(name.c_str())])
      return &name;
  }
  return nullptr;
}

NSDragOperation DragDropMac::draggingEntered(id<NSDraggingInfo> info) {
  dropAccepted_ = false;
  const std::string* name = firstAcceptedOnPasteboard(info);
  if (name) {
    data_.reset(new DragDropDataMac(name->c_str(), info));
    dropAccepted_ = callback_ && callback_->acceptDrop(data_.get());
  }
  return NSDragOperationNone;
}

NSDragOperation DragDropMac::draggingUpdated(id<NSDraggingInfo> info) {
  if (!dropAccepted_ || !callback_)
    return NSDragOperationNone;
  NSPoint p = [view_ convertPoint:[info draggingLocation] fromView:nil];
  bool over = callback_->dragOver(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  return over ? NSDragOperationCopy : NSDragOperationNone;
}

BOOL DragDropMac::performDragOperation(id<NSDraggingInfo> info) {
  if (!dropAccepted_)
    return NO;
  const std::string* name = firstAcceptedOnPasteboard(info);
  if (!name)
    return YES;
  data_.reset(new DragDropDataMac(name->c_str(), info));
  NSPoint p = [view_ convertPoint:[info draggingLocation] fromView:nil];
  dropAccepted_ = false;
  callback_->drop(data_.get(), static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  return YES;
}

}  // namespace ui
