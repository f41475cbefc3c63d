/*
 * Keeps the back-end pointer that setUiBackend hands in and returns it unchanged.
 */
#include "libs/tqSetup/UiHooks.h"

namespace tqSetup {

namespace {

mui::Backend* backendInUse = nullptr;

}  // namespace

void setUiBackend(mui::Backend* backend) {
  backendInUse = backend;
}

mui::Backend* uiBackend() {
  return backendInUse;
}

}  // namespace tqSetup
