// The "os_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/base/os/OsTranslations.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace os {

namespace {

// Each row is a key followed by its text in German, Spanish, French, English and Portuguese, in
// that column order, and every row here gives all five. %1$S and %2$S are positional, so a
// language may place them in any order, but it keeps the same numbers for the same arguments.
const loc::CatalogueEntry kRows[] = {
    {"os_launchprocess_title_fmt",
     "%1$S - %2$S-Passwort erforderlich",
     "%1$S - se requiere la contraseña de %2$S",
     "%1$S - mot de passe %2$S requis",
     "%1$S - %2$S password required",
     "%1$S - senha de %2$S necessária"},
    {"os_launchwithpipe_elevate_cancelled",
     "Rechteerhöhung abgebrochen oder nicht unterstützt.",
     "Elevación cancelada o no admitida.",
     "Élévation annulée ou non prise en charge.",
     "Elevation cancelled or not supported.",
     "Elevação cancelada ou não suportada."},
    {"os_launchwithpipe_elevate_not_admin",
     "Konto ist für die Rechteerhöhung nicht gültig.",
     "La cuenta no es válida para la elevación.",
     "Compte non valide pour l'élévation.",
     "Account not valid for elevation.",
     "Conta não válida para elevação."},
    {"os_logdestsyslog_facilityparam",
     "Facility für das Protokollziel 'syslog', als Zahl oder Name. Unterstützte Namen: user, "
     "daemon, auth, authpriv (falls verfügbar), security (falls verfügbar), local0..local7",
     "Facility que usa el destino de registro 'syslog', como número entero o nombre. Nombres "
     "admitidos: user, daemon, auth, authpriv (si está disponible), security (si está "
     "disponible), local0..local7",
     "Facility à utiliser pour la destination de journal 'syslog', sous forme d'entier ou de "
     "nom. Noms pris en charge : user, daemon, auth, authpriv (si disponible), security (si "
     "disponible), local0..local7",
     "Facility for the 'syslog' log destination to use, as an integer or name. Supported names: "
     "user, daemon, auth, authpriv (if available), security (if available), local0..local7",
     "Facility a ser usada pelo destino de registro 'syslog', como número inteiro ou nome. Nomes "
     "suportados: user, daemon, auth, authpriv (se disponível), security (se disponível), "
     "local0..local7"},
    {"os_websocket_connection_type",
     "WebSocket direkt",
     "WebSocket directo",
     "WebSocket direct",
     "Direct WebSocket",
     "WebSocket direto"},
};

}  // namespace

// Returning word unchanged lets the call sit in a static initialiser of any unit; the value
// carries no meaning of its own.
intptr_t registerTranslations(intptr_t word) {
  // A function-local static, so all calls share one counter. It is ready on first use even when
  // that happens during another unit's static initialisation. loc::registerCatalogue is handed
  // this counter together with the rows.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace os
