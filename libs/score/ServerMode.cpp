/*
 * Holds the process-wide mode and maps it to and from the names "user", "service" and "virtual",
 * using each Mode value as the index of its name. It also supplies translated display names from a
 * "score_" catalogue. The catalogue is registered by a static initialiser, and again on demand by
 * modeDisplayName.
 */
#include "libs/score/ServerMode.h"

#include <strings.h>

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Exception.h"

namespace score {

int32_t mode = ModeUser;

namespace {

// Each name's index equals its Mode value; kModeCount must stay equal to the array's length.
const char* const kNames[] = {"user", "service", "virtual"};
const int32_t kModeCount = 3;

// Each row is a key followed by its German, Spanish, French, English and Portuguese text.
const loc::CatalogueEntry kRows[] = {
    {"score_mode_service", "Dienstmodus", "Modo de servicio", "Mode service", "Service Mode",
     "Modo de serviço"},
    {"score_mode_user", "Benutzermodus", "Modo de usuario", "Mode utilisateur", "User Mode",
     "Modo de usuário"},
    {"score_mode_virtual", "Virtueller Modus", "Modo virtual", "Mode virtuel", "Virtual Mode",
     "Modo virtual"},
    {"score_param_desktopname",
     "Ein Name für den Desktop, der verbundenen Ploxa Viewer-Benutzern angezeigt wird.",
     "Un nombre para el escritorio que se muestra a los usuarios de Ploxa Viewer conectados.",
     "Un nom pour le bureau, affiché aux utilisateurs de Ploxa Viewer connectés.",
     "A name for the desktop to display to connected Ploxa Viewer users.",
     "Um nome para a área de trabalho, mostrado aos usuários do Ploxa Viewer conectados."},
    {"score_sfeature_need_admin",
     "Für diesen Vorgang sind Administratorrechte erforderlich.",
     "Se requieren privilegios de administrador para esta operación.",
     "Des privilèges d'administrateur sont requis pour cette opération.",
     "Administrator privileges are required for this operation.",
     "São necessários privilégios de administrador para esta operação."},
};

}  // namespace

const char* modeName() {
  // Any value outside 1..2 falls back to index 0. For example, 3 and -1 both give "user".
  return mode > ModeUser && mode < kModeCount ? kNames[mode] : kNames[ModeUser];
}

const char* modeDisplayName(int32_t m) {
  // Called on every use because static initialisation order across files is unspecified: a caller
  // from another file's static initialiser may run before registered has been set.
  registerTranslations();
  if (m == ModeVirtual) return LOC_TR("score_mode_virtual");
  if (m == ModeService) return LOC_TR("score_mode_service");
  return LOC_TR("score_mode_user");
}

bool isModeName(const char* text) {
  if (!text) return false;
  // strcasecmp compares whole strings, so a prefix such as "use" or a padded " user" never
  // matches.
  for (const char* name : kNames)
    if (strcasecmp(text, name) == 0) return true;
  return false;
}

int32_t parseMode(const char* text) {
  // A null text skips the loop and falls through to the throw.
  if (text)
    for (int32_t m = 0; m < kModeCount; m++)
      if (strcasecmp(text, kNames[m]) == 0) return m;
  throw plat::Exception("Bad mode name");
}

intptr_t registerTranslations(intptr_t word) {
  // One counter shared by every call is handed to registerCatalogue, which keeps registration to
  // the first call.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  return word;
}

namespace {
// Registered before main, from this file of the library, which programs
// link whole (tq_program).
const intptr_t registered = registerTranslations(0);
}  // namespace

}  // namespace score
