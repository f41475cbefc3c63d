// Dotted paths from automation clients: findByPath over a fixed tree with
// any text as the path. Whatever is found has exactly that path, unless the
// path has an empty segment, which an empty id matches but leaves out of
// the path it builds.
// fuzz-link: muiheadless mui xml
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/uilibs/mui/MuContainerSingle.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace {

using mui::test::addBox;
using mui::test::addLeaf;

// A dialog with named and unnamed containers, a repeated head ("a"), a
// single-child container and an empty id.
mui::MuDialog* buildTree() {
  static mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  mui::MuDialog* dialog = mui::MuDialog::create("dlg", "Title", mui::Size{400, 300}, 0, nullptr,
                                                nullptr);
  mui::test::TestBox* buttons = addBox(dialog, "buttons");
  addLeaf(buttons, "ok", "OK");
  addLeaf(buttons, "cancel", "Cancel");
  addLeaf(buttons, nullptr);
  mui::test::TestBox* unnamed = addBox(dialog, nullptr);
  addLeaf(unnamed, "name");
  addLeaf(addBox(unnamed, "a"), "x");
  addLeaf(addBox(addBox(dialog, nullptr), "a"), "b");
  mui::MuContainerSingle* frame =
      mui::test::adopt(dialog, new mui::MuContainerSingle(dialog, "frame"));
  addLeaf(addBox(frame, nullptr), "inner");
  addLeaf(addBox(dialog, ""), "");
  return dialog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mui::MuDialog* dialog = buildTree();
  // The path is a C string: it ends at the first NUL.
  std::string path(reinterpret_cast<const char*>(data), size);
  path.resize(strlen(path.c_str()));
  mui::MuElement* found = dialog->findByPath(path.c_str());
  if (found) {
    FUZZ_CHECK(found != dialog);
    bool emptySegment = path.empty() || path.front() == '.' || path.back() == '.' ||
                        path.find("..") != std::string::npos;
    if (!emptySegment) FUZZ_CHECK(path == found->getPath().str());
  }
  return 0;
}
