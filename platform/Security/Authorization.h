// Stand-in for the Security framework's Authorization Services: obtaining
// the administrator right with the user's consent and running a tool as
// root with a two-way channel to it. See README.md for how consent is
// decided here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Security/SecBase.h"

typedef const struct AuthorizationOpaqueRef* AuthorizationRef;
typedef uint32_t AuthorizationFlags;

enum {
  kAuthorizationFlagDefaults = 0,
  kAuthorizationFlagInteractionAllowed = (1 << 0),
  kAuthorizationFlagExtendRights = (1 << 1),
  kAuthorizationFlagPartialRights = (1 << 2),
  kAuthorizationFlagDestroyRights = (1 << 3),
  kAuthorizationFlagPreAuthorize = (1 << 4),
};

enum {
  errAuthorizationSuccess = 0,
  errAuthorizationInvalidSet = -60001,
  errAuthorizationInvalidRef = -60002,
  errAuthorizationDenied = -60005,
  errAuthorizationCanceled = -60006,
  errAuthorizationInteractionNotAllowed = -60007,
  errAuthorizationInternal = -60008,
  errAuthorizationToolExecuteFailure = -60031,
  errAuthorizationToolEnvironmentError = -60032,
};

#define kAuthorizationRightExecute "system.privilege.admin"
#define kAuthorizationEnvironmentPrompt "prompt"
#define kAuthorizationEnvironmentIcon "icon"

typedef struct {
  const char* name;
  size_t valueLength;
  void* value;
  uint32_t flags;
} AuthorizationItem;

typedef struct {
  uint32_t count;
  AuthorizationItem* items;
} AuthorizationItemSet;

typedef AuthorizationItemSet AuthorizationRights;
typedef AuthorizationItemSet AuthorizationEnvironment;

// A new reference; with rights it asks for them as AuthorizationCopyRights.
OSStatus AuthorizationCreate(const AuthorizationRights* rights,
                             const AuthorizationEnvironment* environment,
                             AuthorizationFlags flags, AuthorizationRef* authorization);
// Releases a reference (null: errAuthorizationInvalidRef).
OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags);
// Obtains rights; only kAuthorizationRightExecute is known (another right:
// errAuthorizationDenied). The environment's "prompt" item is the text
// shown to the user. authorizedRights must be null.
OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights* rights,
                                 const AuthorizationEnvironment* environment,
                                 AuthorizationFlags flags, AuthorizationRights** authorizedRights);
// Runs pathToTool with arguments (null-terminated, without the tool) as
// root: effective user 0, real user the caller's effective user, a clean
// environment, standard error inherited. With communicationsPipe, the
// tool's descriptors 0 and 1 are one socket whose other end is returned as
// a FILE* opened "r+"; otherwise they read and write "/dev/null". A tool
// that cannot be started gives errAuthorizationToolExecuteFailure.
OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool,
                                            AuthorizationFlags options, char* const* arguments,
                                            FILE** communicationsPipe);
