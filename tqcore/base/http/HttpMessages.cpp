// The "http_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/base/http/HttpMessages.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace http {

namespace {

// Each row is one loc::CatalogueEntry: the message key, then one text per language, with the
// languages in the same column order in every row. The rows stand in ascending key order. The
// proxy-server description has one row per platform, told apart by the _mac, _unix and _win
// suffix, and each says what "<system>" means on that platform. The %S in the connection-type row
// is a format argument kept in every language, so whatever fills it appears in each translation. A
// text split over two adjacent literals is joined into one string by the compiler, so every row
// still holds six strings.
const loc::CatalogueEntry kRows[] = {
    {"http_error_illegal_header_name",
     "Unzulässiges Zeichen im Header-Namen",
     "Carácter no permitido en el nombre del encabezado",
     "Caractère non autorisé dans le nom de l'en-tête",
     "Illegal character in header name",
     "Caractere inválido no nome do cabeçalho"},
    {"http_error_illegal_header_value",
     "Unzulässiges Zeichen im Header-Wert",
     "Carácter no permitido en el valor del encabezado",
     "Caractère non autorisé dans la valeur de l'en-tête",
     "Illegal character in header value",
     "Caractere inválido no valor do cabeçalho"},
    {"http_error_illegal_method",
     "Unzulässiges Zeichen in der Anfragemethode",
     "Carácter no permitido en el método de la solicitud",
     "Caractère non autorisé dans la méthode de la requête",
     "Illegal character in request method",
     "Caractere inválido no método da solicitação"},
    {"http_error_illegal_request_target",
     "Unzulässiges Zeichen im Anfrageziel",
     "Carácter no permitido en el destino de la solicitud",
     "Caractère non autorisé dans la cible de la requête",
     "Illegal character in request target",
     "Caractere inválido no destino da solicitação"},
    {"http_httpconnect_connection_type",
     "Direktes TCP über HTTP CONNECT-Proxy %S",
     "TCP directo a través de proxy de HTTP CONNECT %S",
     "Connexion TCP directe via proxy HTTP CONNECT %S",
     "Direct TCP via HTTP CONNECT proxy %S",
     "TCP direto via proxy HTTP CONNECT %S"},
    {"http_proxy_param_proxyautoconfig",
     "URL für das Proxy-Autokonfigurationsskript (PAC)",
     "URL del script de autoconfiguración del proxy (PAC)",
     "URL du script de configuration automatique de proxy (PAC)",
     "URL of proxy auto-config (PAC) script",
     "URL do script de configuração automática do proxy (PAC)"},
    {"http_proxyconfigparam_param_proxypassword",
     "Das Kennwort, mit dem die Authentifizierung bei einem Proxyserver erfolgt.",
     "Contraseña que emplear para autenticarse ante un servidor proxy.",
     "Mot de passe à utiliser pour l'authentification auprès du serveur proxy.",
     "The password to use to authenticate to a proxy server.",
     "A senha utilizada para a autenticação em um servidor proxy."},
    {"http_proxyconfigparam_param_proxyserver_mac",
     "Die URL eines Proxyservers bzw. „<system>“ zur Nutzung von System-Proxyeinstellungen.",
     "URL de un servidor proxy, o bien \"<system>\" para utilizar la configuración proxy del "
     "sistema.",
     "URL d'un serveur proxy, ou \"<system>\" pour utiliser les paramètres de proxy du système.",
     "The URL of a proxy server, or alternatively \"<system>\" to use system proxy settings.",
     "O URL de um servidor proxy, ou \"<system>\" para usar as configurações de proxy do "
     "sistema."},
    {"http_proxyconfigparam_param_proxyserver_unix",
     "Die URL eines Proxyservers bzw. „<system>“ zur Nutzung von Standard-Proxy-"
     "Umgebungsvariablen oder von libproxy.",
     "URL de un servidor proxy, o bien \"<system>\" para utilizar las variables estándar del "
     "entorno del servidor proxy o libproxy.",
     "URL d'un serveur proxy, ou \"<system>\" pour utiliser le proxy spécifié par les variables "
     "d'environnement ou libproxy.",
     "The URL of a proxy server, or alternatively \"<system>\" to use standard proxy environment "
     "variables or libproxy.",
     "O URL de um servidor proxy, ou \"<system>\" para usar as variáveis padrão de ambiente de "
     "proxy ou libproxy."},
    {"http_proxyconfigparam_param_proxyserver_win",
     "Die URL eines Proxyservers bzw. „<system>“ zur Nutzung von IE- oder "
     "System-Proxyeinstellungen.",
     "URL de un servidor proxy, o bien \"<system>\" para utilizar la configuración proxy de IE o "
     "del sistema.",
     "URL d'un serveur proxy, ou \"<system>\" pour utiliser les paramètres de proxy d'Internet "
     "Explorer ou du système.",
     "The URL of a proxy server, or alternatively \"<system>\" to use IE or system proxy "
     "settings.",
     "O URL de um servidor proxy, ou \"<system>\" para usar as configurações de proxy do sistema "
     "ou do IE"},
    {"http_proxyconfigparam_param_proxyusername",
     "Der Benutzername, mit dem die Authentifizierung bei einem Proxyserver erfolgt.",
     "Nombre de usuario con que autenticarse ante un servidor proxy.",
     "Nom d'utilisateur à utiliser pour l'authentification auprès du serveur proxy.",
     "The user name with which to authenticate to a proxy server.",
     "O nome de usuário utilizado para a autenticação em um servidor proxy."},
};

}  // namespace

// Can run more than once: from the static initializer below at program start, and from any caller
// that wants the rows in place before it looks one up. Whether a given call registers anything is
// left to loc::registerCatalogue, which receives this function's counter along with the table.
void registerMessages() {
  // A function-local static is set up once, thread-safely, and outlives every call. Each call, the
  // start-up one included, therefore hands the same counter to loc::registerCatalogue. Being
  // atomic, it can be read and changed by calls from several threads at once.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
}

namespace {

// Registered at start as well, as every catalogue is, so that a program
// that links the catalogue holds its rows before anything asks for them.
[[maybe_unused]] const bool registered = (registerMessages(), true);

}  // namespace

}  // namespace http
