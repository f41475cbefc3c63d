// Controls of the authorization stand-in that the real framework does not
// have: tests choose a scripted consent back-end and read the prompt it was
// shown. The scripted back-end only answers; it never gives rights the
// process does not already have.
#pragma once

enum AuthorizationStandInConsent {
  // The system's own means: pkexec, or sudo asking at a terminal.
  kAuthorizationStandInSystem = 0,
  // Scripted answers.
  kAuthorizationStandInGrant,
  kAuthorizationStandInCancel,
  kAuthorizationStandInDeny,
  // The right is granted but the tool cannot be started.
  kAuthorizationStandInExecFailure,
  // The tool is started but the status is errAuthorizationToolEnvironmentError.
  kAuthorizationStandInToolEnvironmentError,
};

// Chooses the consent back-end for the process (and the children it forks).
void AuthorizationStandInSetConsent(AuthorizationStandInConsent consent);
// How often consent was asked since the last AuthorizationStandInSetConsent,
// and the prompt of the last request ("" when it had none).
int AuthorizationStandInPromptCount(void);
const char* AuthorizationStandInLastPrompt(void);
