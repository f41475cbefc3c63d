// The "ssl_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/libs/ssl/SslMessages.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace ssl {

namespace {

const loc::CatalogueEntry kRows[] = {
    {"ssl_param_tlsprofile",
     "Die Sicherheitsstufe, die beim Aufbau von TLS-Verbindungen durchgesetzt wird. Bei 'Normal' ist "
     "TLS 1.2 vorgeschrieben, unsichere Ausweich-Cipher sind nicht erlaubt, und die Schlüsselstärke "
     "wird auf Sicherheit geprüft (kein SHA-1 und keine kleinen Schlüssel). 'High' beschränkt die "
     "Cipher-Auswahl auf AES-256 ohne veraltete Cipher.",
     "El nivel de seguridad que se exige al establecer conexiones TLS. Con 'Normal', TLS 1.2 es "
     "obligatorio, no se permiten cifrados de reserva inseguros y se comprueba la solidez de las "
     "claves (ni SHA-1 ni claves pequeñas). 'High' limita los cifrados a AES-256 sin cifrados "
     "heredados.",
     "Le niveau de sécurité imposé lors de l'établissement de connexions TLS. Avec 'Normal', TLS 1.2 "
     "est obligatoire, aucun chiffrement de repli non sûr n'est autorisé et la robustesse des clés "
     "est vérifiée (ni SHA-1 ni petites clés). 'High' limite les chiffrements à AES-256, sans "
     "chiffrement hérité.",
     "The security strength to enforce when making TLS connections. For 'Normal', TLS 1.2 is "
     "mandated, no broken fallback ciphers are allowed, and key strength is checked for security "
     "(no SHA-1 or small keys). Selecting 'High' limits cipher choices to AES-256 with no legacy "
     "ciphers.",
     "O nível de segurança exigido ao estabelecer conexões TLS. Com 'Normal', o TLS 1.2 é "
     "obrigatório, não são permitidas cifras alternativas inseguras e a robustez das chaves é "
     "verificada (sem SHA-1 nem chaves pequenas). 'High' limita as cifras a AES-256, sem cifras "
     "antigas."},
    {"ssl_param_ocspnonce",
     "Keine Nonces bei OCSP-Anfragen verwenden (None), Nonces anfordern, ihr Vorhandensein aber nicht "
     "verlangen (Request), oder Nonces anfordern und verlangen (Require, am sichersten).",
     "No usar nonces en las solicitudes OCSP (None), solicitar nonces sin exigir su presencia "
     "(Request), o solicitar y exigir un nonce (Require, lo más seguro).",
     "Ne pas utiliser de nonces dans les requêtes OCSP (None), demander des nonces sans exiger leur "
     "présence (Request), ou demander et exiger un nonce (Require, le plus sûr).",
     "Do not use nonces with OCSP requests (None), or request nonces but do not mandate a nonce's "
     "presence (Request), or request and mandate a nonce (Require, most secure).",
     "Não usar nonces nas solicitações OCSP (None), solicitar nonces sem exigir sua presença "
     "(Request), ou solicitar e exigir um nonce (Require, o mais seguro)."},
};

}  // namespace

void registerMessages() {
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
}

namespace {

// Registered at start as well, as every catalogue is, so that a program
// that links the catalogue holds its rows before anything asks for them.
[[maybe_unused]] const bool registered = (registerMessages(), true);

}  // namespace

}  // namespace ssl
