// The element mouse events live with the other platform-independent input
// types in tqutil, below the ui layer whose mouse handlers send them.
#pragma once

#include "tqcore/base/tqutil/MouseCallback.h"
