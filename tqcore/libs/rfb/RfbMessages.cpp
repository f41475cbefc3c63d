// The "rfb_" message catalogue: German, Spanish, French, English and
// Portuguese texts of the RFB protocol's messages and settings.
#include <atomic>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/libs/rfb/SecTypes.h"

namespace rfb {

namespace {

// Thirteen rows, each a key and five texts in the order de, es, fr, en, pt, kept in ascending key
// order as the product catalogue is. Unlike that catalogue, the accented characters are written
// directly rather than as escapes. This file must therefore be compiled as UTF-8 for its bytes to
// equal the escaped expectations in SecTypes_test, such as the German no-encryption text.
const loc::CatalogueEntry kRows[] = {
    {"rfb_cconnection_reading_ver_failed",
     "Lesen der Version fehlgeschlagen: kein RFB-Server?",
     "Error al leer la versión: ¿no es un servidor RFB?",
     "Échec de la lecture de la version : pas un serveur RFB ?",
     "Reading version failed: not an RFB server?",
     "Falha ao ler a versão: não é um servidor RFB?"},
    {"rfb_connection_no_keep_alive_response",
     "Zeitüberschreitung beim Warten auf die Antwort auf die \"Keep-Alive\"-Nachricht",
     "Se agotó el tiempo de espera de la respuesta al mensaje \"keep alive\"",
     "Délai dépassé en attendant la réponse au message \"keep alive\"",
     "Timed out waiting for response to \"keep alive\" message",
     "Tempo esgotado aguardando a resposta à mensagem \"keep alive\""},
    {"rfb_cprotov4down_ard_incompatible_version",
     "Dieser Computer verwendet die integrierte Bildschirmfreigabe des Betriebssystems. Erlauben Sie "
     "in deren Einstellungen entfernten Viewern, den Bildschirm mit einem Passwort zu steuern, und "
     "versuchen Sie es erneut.",
     "Este equipo usa la función de compartir pantalla integrada del sistema operativo. En su "
     "configuración, permita que los visores remotos controlen la pantalla con una contraseña y "
     "vuelva a intentarlo.",
     "Cet ordinateur utilise le partage d'écran intégré du système d'exploitation. Dans ses réglages, "
     "autorisez les visualiseurs distants à contrôler l'écran avec un mot de passe, puis réessayez.",
     "This computer uses the operating system's built-in screen sharing. In its settings, allow "
     "remote viewers to control the screen with a password, then try again.",
     "Este computador usa o compartilhamento de tela integrado do sistema operacional. Nas "
     "configurações dele, permita que visualizadores remotos controlem a tela com uma senha e "
     "tente novamente."},
    {"rfb_cprotov4down_nomatchingsectypes",
     "Keine übereinstimmenden Sicherheitstypen",
     "No hay tipos de seguridad coincidentes",
     "Aucun type de sécurité correspondant",
     "No matching security types",
     "Nenhum tipo de segurança correspondente"},
    {"rfb_cprotov5_no_ciphers",
     "Für Ploxa Viewer sind keine Cipher-Suites konfiguriert.  Bitte überprüfen Sie die Konfiguration "
     "von Ploxa Viewer und versuchen Sie es erneut.",
     "Ploxa Viewer no tiene ningún conjunto de cifrado configurado.  Compruebe la configuración de "
     "Ploxa Viewer y vuelva a intentarlo.",
     "Aucune suite de chiffrement n'est configurée dans Ploxa Viewer.  Vérifiez la configuration de "
     "Ploxa Viewer et réessayez.",
     "Ploxa Viewer has no cipher suites configured.  Please check Ploxa Viewer configuration and try "
     "again.",
     "O Ploxa Viewer não tem conjuntos de cifras configurados.  Verifique a configuração do Ploxa "
     "Viewer e tente novamente."},
    {"rfb_param_protocolversion",
     "Die höchste unterstützte Versionsnummer des RFB-Protokolls, oder leer für alle.",
     "El número de versión máximo del protocolo RFB que se admite, o vacío para todos.",
     "Le numéro de version maximal du protocole RFB à prendre en charge, ou vide pour tous.",
     "The maximum version number of the RFB protocol to support, or empty for all.",
     "O número de versão máximo do protocolo RFB a ser suportado, ou vazio para todos."},
    {"rfb_security_128_AES",
     "128-Bit-AES-Verschlüsselung",
     "Cifrado AES de 128 bits",
     "Chiffrement AES 128 bits",
     "128-bit AES encryption",
     "Criptografia AES de 128 bits"},
    {"rfb_security_256_AES",
     "256-Bit-AES-Verschlüsselung",
     "Cifrado AES de 256 bits",
     "Chiffrement AES 256 bits",
     "256-bit AES encryption",
     "Criptografia AES de 256 bits"},
    {"rfb_security_no_encryption",
     "keine Verschlüsselung",
     "sin cifrado",
     "aucun chiffrement",
     "no encryption",
     "sem criptografia"},
    {"rfb_sprotov4down_no_3_3_sec_type",
     "Kein konfigurierter Sicherheitstyp wird von Ploxa Viewer 3.3 unterstützt",
     "Ploxa Viewer 3.3 no admite ninguno de los tipos de seguridad configurados",
     "Aucun type de sécurité configuré n'est pris en charge par Ploxa Viewer 3.3",
     "No configured security type is supported by 3.3 Ploxa Viewer",
     "Nenhum tipo de segurança configurado é suportado pelo Ploxa Viewer 3.3"},
    {"rfb_sprotov4down_no_sec_types",
     "Für Ploxa Server sind keine Sicherheitstypen konfiguriert.  Bitte überprüfen Sie die "
     "Konfiguration von Ploxa Server und versuchen Sie es erneut.",
     "Ploxa Server no tiene ningún tipo de seguridad configurado.  Compruebe la configuración de "
     "Ploxa Server y vuelva a intentarlo.",
     "Aucun type de sécurité n'est configuré dans Ploxa Server.  Vérifiez la configuration de Ploxa "
     "Server et réessayez.",
     "Ploxa Server has no security types configured.  Please check Ploxa Server configuration and try "
     "again.",
     "O Ploxa Server não tem tipos de segurança configurados.  Verifique a configuração do Ploxa "
     "Server e tente novamente."},
    {"rfb_sprotov4down_psk_peerversion",
     "Für diesen Verbindungstyp ist die Protokollversion 5.0 oder höher erforderlich. Bitte überprüfen "
     "Sie die Konfiguration von Ploxa Viewer und versuchen Sie es erneut.",
     "Este tipo de conexión requiere la versión 5.0 del protocolo o superior. Compruebe la "
     "configuración de Ploxa Viewer y vuelva a intentarlo.",
     "Ce type de connexion nécessite la version 5.0 du protocole ou une version ultérieure. Vérifiez la "
     "configuration de Ploxa Viewer et réessayez.",
     "Protocol version 5.0 or higher is required for this connection type. Please check Ploxa Viewer "
     "configuration and try again.",
     "Este tipo de conexão requer a versão 5.0 do protocolo ou superior. Verifique a "
     "configuração do Ploxa Viewer e tente novamente."},
    {"rfb_sprotov5_nomatchingciphersuites",
     "Keine übereinstimmenden Cipher-Suites",
     "No hay conjuntos de cifrado coincidentes",
     "Aucune suite de chiffrement correspondante",
     "No matching cipher suites",
     "Nenhum conjunto de cifras correspondente"},
};

}  // namespace

// Called on every use of secTypeEncryptionName, by the tests, and once during the static
// initialisation of SecTypes.cpp, so it must tolerate any number of calls. The function-local
// counter is what loc::registerCatalogue is given to tell the first call from later ones.
void registerMessages() {
  // A function-local static is initialised on first call, and the language makes that
  // initialisation thread-safe. The counter therefore exists even when registerMessages runs from
  // another file's static initialiser. Being atomic, it can be updated by concurrent calls without
  // a data race.
  static std::atomic<int> calls{0};
  // The same kRows array is passed on every call; the catalogue contents never change after the
  // first registration.
  loc::registerCatalogue(calls, kRows);
}

}  // namespace rfb
