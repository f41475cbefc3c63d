// Stand-in for the CoreServices status texts: the symbolic name and the
// comment of the OSStatus codes this system meets (authorization, Launch
// Services, a few general ones). Unknown codes give "".
#pragma once

#include <cstdint>

typedef int32_t OSStatus;

enum : OSStatus {
  noErr = 0,
  paramErr = -50,
  kLSAppInTrashErr = -10660,
  kLSUnknownErr = -10810,
  kLSNotAnApplicationErr = -10811,
  kLSDataUnavailableErr = -10813,
  kLSApplicationNotFoundErr = -10814,
  kLSDataErr = -10817,
  kLSLaunchInProgressErr = -10818,
  kLSServerCommunicationErr = -10822,
  kLSCannotSetInfoErr = -10823,
  errAuthorizationInvalidSet = -60001,
  errAuthorizationInvalidRef = -60002,
  errAuthorizationInvalidTag = -60003,
  errAuthorizationInvalidPointer = -60004,
  errAuthorizationDenied = -60005,
  errAuthorizationCanceled = -60006,
  errAuthorizationInteractionNotAllowed = -60007,
  errAuthorizationInternal = -60008,
  errAuthorizationExternalizeNotAllowed = -60009,
  errAuthorizationInternalizeNotAllowed = -60010,
  errAuthorizationInvalidFlags = -60011,
  errAuthorizationToolExecuteFailure = -60031,
  errAuthorizationToolEnvironmentError = -60032,
  errAuthorizationBadAddress = -60033,
};

// The symbolic name of a status ("errAuthorizationCanceled"), "" when unknown.
const char* GetMacOSStatusErrorString(OSStatus err);
// A sentence describing the status, "" when unknown.
const char* GetMacOSStatusCommentString(OSStatus err);
