// Drag and drop without the platform: the bytes a drag carries
// (tqutil::DragDropData, made by the platform's drag code for one data
// type) and the owner's side of a drag (tqutil::DragDropCallback): whether
// a drag may start, what it carries, whether a drop is taken and where.
// Views that enable drag and drop implement the callback; positions are in
// the view's coordinates.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/MBuf.h"

namespace tqutil {

class DragDropData {
public:
  virtual ~DragDropData() {}
  // Replaces out with the dragged bytes (its old contents wiped first when
  // out is secure); leaves out as it is when the drag carries none.
  virtual void getData(plat::MBuf<unsigned char>& out) = 0;
  // Puts length bytes on the drag.
  virtual void setData(int length, const unsigned char* bytes) = 0;
  // Whether the drag carries bytes of this data type.
  virtual bool hasData() = 0;
};

class DragDropCallback {
public:
  virtual ~DragDropCallback() {}
  // The button went down at (x, y): true when a drag may start there; the
  // dragged item's index goes to *itemIndex.
  virtual bool mayStartDrag(int32_t x, int32_t y, int32_t* itemIndex) = 0;
  // A drag entered the view carrying data: true when a drop may be taken.
  virtual bool acceptDrop(DragDropData* data) = 0;
  // The taken drag is over (x, y): true when it may drop there.
  virtual bool dragOver(int32_t x, int32_t y) = 0;
  // The drag dropped data at (x, y).
  virtual void drop(DragDropData* data, int32_t x, int32_t y) = 0;
  // A drag starts from the press at (x, y): fill data; false cancels it.
  virtual bool fillDragData(DragDropData* data, int32_t x, int32_t y) = 0;
  // A drag this view started has ended.
  virtual void dragEnded() = 0;
};

}  // namespace tqutil
