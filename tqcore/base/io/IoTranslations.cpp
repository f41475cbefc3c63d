// The "io_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/base/io/IoTranslations.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace io {

namespace {

// Holds the io layer's user texts as one constant table and hands it to the loc catalogue. Each
// row is a key followed by its German, Spanish, French, English and Portuguese text. Every
// language of a row carries the same placeholders as its English text: %% in the escape error,
// %1$S and %2$S in the proxy error, %S in the SOCKS5 type. A caller can therefore format any
// translation with the same arguments. Callers run registerTranslations from static initialisers
// and again just before looking a text up.
const loc::CatalogueEntry kRows[] = {
    {"io_dscp_param",
     "Wert zur Klassifizierung des Netzwerkverkehrs für Quality of Service.",
     "Valor para clasificar el tráfico de red y ofrecer calidad de servicio.",
     "Valeur de classification du trafic réseau pour la qualité de service.",
     "Value to classify network traffic to provide Quality of Service.",
     "Valor para classificar o tráfego de rede e oferecer qualidade de serviço."},
    {"io_error_eai_again",
     "Vorübergehender Fehler bei der Namensauflösung",
     "Error temporal en la resolución de nombres",
     "Échec temporaire de la résolution de nom",
     "Temporary name lookup failure",
     "Falha temporária na resolução de nomes"},
    {"io_error_eai_nodata",
     "Der angeforderte Name hat keine IP-Adresse",
     "El nombre solicitado no tiene dirección IP",
     "Le nom demandé n'a pas d'adresse IP",
     "The requested name does not have an IP address",
     "O nome solicitado não tem endereço IP"},
    {"io_error_eai_noname",
     "Kein solcher Host bekannt",
     "No se conoce ese host",
     "Aucun hôte de ce nom n'est connu",
     "No such host is known",
     "Nenhum host com esse nome é conhecido"},
    {"io_error_endpoint_badescape",
     "Ungültiger Endpunkt: falsches %%-Escape",
     "Punto final no válido: escape %% incorrecto",
     "Point de terminaison non valide : échappement %% incorrect",
     "Invalid endpoint: incorrect %% escape",
     "Ponto de extremidade inválido: escape %% incorreto"},
    {"io_error_endpoint_badport",
     "Ungültiger Endpunkt: Port nicht korrekt angegeben",
     "Punto final no válido: puerto mal especificado",
     "Point de terminaison non valide : port mal indiqué",
     "Invalid endpoint: port not correctly specified",
     "Ponto de extremidade inválido: porta especificada incorretamente"},
    {"io_error_endpoint_bracket",
     "Ungültiger Endpunkt: \"[\" im Host ohne Gegenstück",
     "Punto final no válido: \"[\" sin cerrar en el host",
     "Point de terminaison non valide : \"[\" non fermé dans l'hôte",
     "Invalid endpoint: unmatched \"[\" in host",
     "Ponto de extremidade inválido: \"[\" sem correspondência no host"},
    {"io_error_endpoint_empty",
     "Ungültiger Endpunkt: Host und/oder Port leer",
     "Punto final no válido: host o puerto vacío",
     "Point de terminaison non valide : hôte et/ou port vide",
     "Invalid endpoint: empty host and/or port",
     "Ponto de extremidade inválido: host e/ou porta vazios"},
    {"io_error_endpoint_general",
     "Ungültiger Endpunkt",
     "Punto final no válido",
     "Point de terminaison non valide",
     "Invalid endpoint",
     "Ponto de extremidade inválido"},
    {"io_error_ip_nethostunreach",
     "Es ist keine Route zum Host bekannt",
     "No se conoce ninguna ruta al host",
     "Aucun itinéraire vers l'hôte n'est connu",
     "No route to the host is known",
     "Nenhuma rota para o host é conhecida"},
    {"io_error_proxy_disconnected",
     "vom Proxy getrennt",
     "desconectado por el proxy",
     "déconnecté par le proxy",
     "disconnected by proxy",
     "desconectado pelo proxy"},
    {"io_error_proxy_general",
     "Verbindung über %1$S nicht möglich: %2$S",
     "No se puede conectar a través de %1$S: %2$S",
     "Impossible de se connecter via %1$S : %2$S",
     "Unable to connect via %1$S: %2$S",
     "Não é possível conectar via %1$S: %2$S"},
    {"io_error_tcp_conndropped",
     "Die Verbindung wurde beim Aufbau abgewiesen",
     "La conexión se rechazó durante el establecimiento",
     "La connexion a été refusée pendant son établissement",
     "The connection was refused during establishment",
     "A conexão foi recusada durante o estabelecimento"},
    {"io_error_tcp_connrefused",
     "Die Verbindung wurde vom Computer abgewiesen",
     "El equipo rechazó la conexión",
     "La connexion a été refusée par l'ordinateur",
     "The connection was refused by the computer",
     "A conexão foi recusada pelo computador"},
    {"io_error_tcp_connreset",
     "Die Verbindung wurde von der Gegenseite geschlossen",
     "La conexión se cerró de forma remota",
     "La connexion a été fermée à distance",
     "The connection was closed remotely",
     "A conexão foi fechada remotamente"},
    {"io_error_tcp_timedout",
     "Zeitüberschreitung beim Warten auf eine Antwort des Computers",
     "Se agotó el tiempo de espera de una respuesta del equipo",
     "Délai dépassé en attendant une réponse de l'ordinateur",
     "Timed out waiting for a response from the computer",
     "Tempo esgotado aguardando resposta do computador"},
    {"io_param_blacklist_threshold",
     "Die Anzahl erfolgloser Authentifizierungsversuche, nach der ein verbindender Computer "
     "für eine Sperrzeit auf die schwarze Liste gesetzt wird.",
     "El número de intentos de autenticación fallidos permitidos antes de que un equipo que "
     "se conecta entre en la lista negra durante un tiempo.",
     "Le nombre de tentatives d'authentification infructueuses autorisées avant qu'un "
     "ordinateur qui se connecte soit mis sur liste noire pendant un certain temps.",
     "The number of unsuccessful authentication attempts that can be made before a particular "
     "connecting computer is blacklisted for a timeout period.",
     "O número de tentativas de autenticação malsucedidas permitidas antes que um computador "
     "que se conecta seja colocado na lista negra por um período."},
    {"io_param_blacklist_timeout",
     "Die anfängliche Anzahl von Sekunden, während der Verbindungen eines gesperrten Computers "
     "abgewiesen werden, bevor der Benutzer sich erneut authentifizieren kann.",
     "El número inicial de segundos durante los que se rechazan las conexiones de un equipo "
     "en la lista negra antes de que el usuario pueda volver a autenticarse.",
     "Le nombre initial de secondes pendant lesquelles les connexions d'un ordinateur sur "
     "liste noire sont refusées avant que l'utilisateur puisse s'authentifier à nouveau.",
     "The initial number of seconds during which connections from a blacklisted computer are "
     "rejected before the connecting user can attempt to authenticate again.",
     "O número inicial de segundos durante os quais as conexões de um computador na lista "
     "negra são rejeitadas antes que o usuário possa tentar se autenticar novamente."},
    {"io_proxy_connection_desc",
     "Direktes TCP über Proxy-Einstellungen",
     "TCP directo mediante la configuración de proxy",
     "TCP direct via les paramètres de proxy",
     "Direct TCP via proxy settings",
     "TCP direto pelas configurações de proxy"},
    {"io_socks5_connection_type",
     "Direktes TCP über SOCKS5-Proxy %S",
     "TCP directo mediante proxy SOCKS5 %S",
     "TCP direct via le proxy SOCKS5 %S",
     "Direct TCP via SOCKS5 proxy %S",
     "TCP direto via proxy SOCKS5 %S"},
    {"io_tcp_connection_type",
     "Direktes TCP",
     "TCP directo",
     "TCP direct",
     "Direct TCP",
     "TCP direto"},
    {"io_udp_connection_type",
     "Direktes UDP",
     "UDP directo",
     "UDP direct",
     "Direct UDP",
     "UDP direto"},
};

}  // namespace

// Returns word unchanged so that the call can initialise a namespace-scope variable, as the
// registered variable in IpInfo.cpp does; only the registration matters, not the value. Calling it
// again right before a lookup, as getAddrInfoErrorText does, still works when this unit's static
// initialisers have not run yet, because the language leaves the order in which units are
// initialised open.
intptr_t registerTranslations(intptr_t word) {
  // The counter exists once for the whole program and every call passes the same object, so
  // registerCatalogue can tell the first call from later ones. The language constructs a
  // function-local static exactly once, even when several threads make the first call together,
  // and the atomic type lets those calls touch it without a data race.
  static std::atomic<int> calls{0};
  // Adding, removing or renaming a row here also needs the key list in IoTranslations_test.cpp
  // changed, because that test looks up each listed key in all five languages and fails on any key
  // it cannot find.
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace io
