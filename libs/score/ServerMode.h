// The server's run modes (as the logged-in user, as a system service, or
// as a virtual desktop): the process's current mode, the names command
// lines and settings use for them and their translated display names. The
// privileged helper sets the mode to service at start-up; the server
// control-channel client derives the server's endpoint and user from it.
#pragma once

#include <cstdint>

namespace score {

enum Mode : int32_t { ModeUser = 0, ModeService = 1, ModeVirtual = 2 };

// The process-wide current mode; ModeUser until set.
extern int32_t mode;

// The name of the current mode: "user", "service" or "virtual"; a value
// outside the table counts as "user".
const char* modeName();

// The translated text of "score_mode_virtual" for 2, "score_mode_service"
// for 1 and "score_mode_user" for any other value.
const char* modeDisplayName(int32_t m);

// Whether text is "user", "service" or "virtual", ignoring case.
bool isModeName(const char* text);

// 0, 1 or 2 for "user", "service" or "virtual", ignoring case; anything
// else (null included) throws plat::Exception "Bad mode name".
// parseMode("Service") gives 1; parseMode("services") throws.
int32_t parseMode(const char* text);

// Registers the "score_" catalogue (5 keys in German, Spanish, French,
// English and Portuguese) with loc::Localize on the first call only;
// returns word unchanged, for a static initialiser.
intptr_t registerTranslations(intptr_t word = 0);

}  // namespace score
