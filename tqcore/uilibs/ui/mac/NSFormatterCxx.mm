#include "tqcore/uilibs/ui/mac/NSFormatterCxx.h"

#include <cstring>
#include <exception>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("NSFormatterCxx");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

const char* textOf(NSString* s) {
  const char* text = os::utf8FromNsString(s);
  return text ? text : "";
}

}  // namespace

@implementation NSFormatterOC

- (NSString*)stringForObjectValue:(id)object {
  return object;
}

- (BOOL)getObjectValue:(id*)object forString:(NSString*)string errorDescription:(NSString**)error {
  (void)error;
  if (object) *object = string;
  return YES;
}

- (BOOL)isPartialStringValid:(NSString**)partial
       proposedSelectedRange:(NSRange*)proposedRange
              originalString:(NSString*)original
       originalSelectedRange:(NSRange)originalRange
            errorDescription:(NSString**)error {
  (void)original;
  (void)originalRange;
  (void)error;
  NSString* replacement = nil;
  BOOL answer = ui::NSFormatterCxx::checkPartialString(cb, ctrl, *partial, [ctrl stringValue], &replacement);
  if (replacement) {
    *partial = replacement;
    if (proposedRange) *proposedRange = NSMakeRange([replacement length], 0);
  }
  return answer;
}

- (BOOL)isPartialStringValid:(NSString*)partial
            newEditingString:(NSString**)newString
            errorDescription:(NSString**)error {
  (void)error;
  NSString* replacement = nil;
  BOOL answer = ui::NSFormatterCxx::checkPartialString(cb, ctrl, partial, [ctrl stringValue], &replacement);
  if (newString) *newString = replacement;
  return answer;
}

@end

namespace ui {

NSFormatterCxx::NSFormatterCxx(Callback* callback, NSControl* control) {
  formatter_.resetAdopting([[NSFormatterOC alloc] init]);
  formatter_.get()->cb = callback;
  formatter_.get()->ctrl = control;
  [control setFormatter:formatter_.get()];
}

NSFormatterCxx::~NSFormatterCxx() {
  formatter_.get()->cb = nullptr;
  formatter_.get()->ctrl = nil;
}

NSFormatter* NSFormatterCxx::formatter() const { return formatter_.get(); }

BOOL NSFormatterCxx::checkPartialString(Callback* callback, NSControl* control, NSString* proposed,
                                        NSString* current, NSString** replacement) {
  *replacement = nil;
  if (!callback) return YES;
  try {
    const char* text = textOf(proposed);
    plat::String adjusted = callback->adjustText(text, control);
    if (!adjusted.isNull() && std::strcmp(adjusted.str(), text) != 0) {
      if (std::strcmp(adjusted.str(), textOf(current)) != 0)
        *replacement = os::nsStringFromUtf8(adjusted.str());
      return NO;
    }
    return callback->isPartialStringValid(text, control) ? YES : NO;
  } catch (const plat::Exception& e) {
    logSrc().error("Unhandled exception: %s", e.displayText().str());
  } catch (const std::exception& e) {
    logSrc().error("Unhandled exception: %s", e.what());
  }
  return NO;
}

}  // namespace ui
