/*
 * Maps each known OSStatus code to its symbolic name and a one-sentence comment by searching one
 * fixed table. Both public lookups share that search and answer "" for a code the table lacks, so
 * callers never receive null.
 */
#include <CoreServices/MacErrors.h>

namespace {

// One table row. Both strings are literals with static lifetime, so the pointers returned stay
// valid for the whole run.
struct StatusText {
  OSStatus status;
  const char* name;
  const char* comment;
};

// Each code should appear once, because find returns the first matching row and a duplicate row
// would never be reached. A code added to the header's enum also needs a row here, or its texts
// come back as "".
const StatusText kTexts[] = {
    {noErr, "noErr", "No error."},
    {paramErr, "paramErr", "Error in user parameter list."},
    {kLSAppInTrashErr, "kLSAppInTrashErr", "The application is in the trash."},
    {kLSUnknownErr, "kLSUnknownErr", "An unknown Launch Services error occurred."},
    {kLSNotAnApplicationErr, "kLSNotAnApplicationErr", "The item is not an application."},
    {kLSDataUnavailableErr, "kLSDataUnavailableErr", "The requested data is unavailable."},
    {kLSApplicationNotFoundErr, "kLSApplicationNotFoundErr", "No application was found to open the item."},
    {kLSDataErr, "kLSDataErr", "The data is not valid."},
    {kLSLaunchInProgressErr, "kLSLaunchInProgressErr", "A launch of the application is already in progress."},
    {kLSServerCommunicationErr, "kLSServerCommunicationErr", "There was a problem communicating with the server."},
    {kLSCannotSetInfoErr, "kLSCannotSetInfoErr", "The information could not be set."},
    {errAuthorizationInvalidSet, "errAuthorizationInvalidSet", "The authorization rights are invalid."},
    {errAuthorizationInvalidRef, "errAuthorizationInvalidRef", "The authorization reference is invalid."},
    {errAuthorizationInvalidTag, "errAuthorizationInvalidTag", "The authorization tag is invalid."},
    {errAuthorizationInvalidPointer, "errAuthorizationInvalidPointer", "The returned authorization is invalid."},
    {errAuthorizationDenied, "errAuthorizationDenied", "The authorization was denied."},
    {errAuthorizationCanceled, "errAuthorizationCanceled", "The authorization was canceled by the user."},
    {errAuthorizationInteractionNotAllowed, "errAuthorizationInteractionNotAllowed", "The authorization was denied since no user interaction was possible."},
    {errAuthorizationInternal, "errAuthorizationInternal", "Unable to obtain authorization for this operation."},
    {errAuthorizationExternalizeNotAllowed, "errAuthorizationExternalizeNotAllowed", "The authorization is not allowed to be converted to an external format."},
    {errAuthorizationInternalizeNotAllowed, "errAuthorizationInternalizeNotAllowed", "The authorization is not allowed to be created from an external format."},
    {errAuthorizationInvalidFlags, "errAuthorizationInvalidFlags", "The provided option flag(s) are invalid for this authorization operation."},
    {errAuthorizationToolExecuteFailure, "errAuthorizationToolExecuteFailure", "The specified program could not be executed."},
    {errAuthorizationToolEnvironmentError, "errAuthorizationToolEnvironmentError", "An invalid status was returned during execution of a privileged tool."},
    {errAuthorizationBadAddress, "errAuthorizationBadAddress", "The requested socket address is invalid."},
};

// Scans the rows in order and returns a pointer into the static table, or null when err is absent
// (for example 1 or -9999).
const StatusText* find(OSStatus err) {
  for (const StatusText& t : kTexts) {
    if (t.status == err)
      return &t;
  }
  return nullptr;
}

}  // namespace

// For errAuthorizationCanceled (-60006) this gives "errAuthorizationCanceled". An unknown code
// gives the empty literal, so the result can be printed as is.
const char* GetMacOSStatusErrorString(OSStatus err) {
  const StatusText* t = find(err);
  return t ? t->name : "";
}

// Same lookup as the name, reading the sentence column instead; paramErr (-50) gives "Error in
// user parameter list."
const char* GetMacOSStatusCommentString(OSStatus err) {
  const StatusText* t = find(err);
  return t ? t->comment : "";
}
