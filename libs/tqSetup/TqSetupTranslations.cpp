// The "tqSetup_" message catalogue: German, Spanish, French, English and
// Portuguese texts. The "_fmt" texts are expanded with loc::formatArgs and
// keep their placeholders in every language; the "_html_fmt" texts are
// markup with links. A product's name holds together with a no-break space
// (U+00A0), so that no page or message breaks it across lines; the
// window's title and the application's name, which show on one line and
// by which the window is found, keep plain spaces.
#include "libs/tqSetup/TqSetupTranslations.h"

#include <atomic>
#include <initializer_list>

#include "tqcore/base/loc/Catalogue.h"

namespace tqSetup {

namespace {

// Each row is a key followed by its German, Spanish, French, English and Portuguese texts, in that
// order; the tests read them as de, es, fr, en and pt. Every key starts with "tqSetup_" and
// appears only once. Across a row, each language must carry the same links and "\n" line breaks as
// English. Numbered placeholders such as "%1$S" and "%2$S" let a language put its arguments in a
// different order, as the EULA and account texts do. Adding or removing a row changes the 47
// stated in the header and checked by the test.
const loc::CatalogueEntry kRows[] = {
    {"tqSetup_applytoken_wait", "Bitte warten Sie, bis die Einrichtung abgeschlossen ist ...",
     "Espere mientras se completa la configuración ...",
     "Veuillez patienter pendant la fin de la configuration ...",
     "Please wait while the setup completes ...",
     "Aguarde enquanto a configuração é concluída ..."},
    {"tqSetup_cancel", "Abbrechen", "Cancelar", "Annuler", "Cancel", "Cancelar"},
    {"tqSetup_choosepkg_advanced", "Erweiterte Installation", "Instalación avanzada",
     "Installation avancée", "Advanced Install", "Instalação avançada"},
    {"tqSetup_choosepkg_back", "Zurück", "Atrás", "Retour", "Back", "Voltar"},
    {"tqSetup_choosepkg_components",
     "Wählen Sie die zu installierenden Tessaly\u00A0Connect-Komponenten aus",
     "Elija qué componentes de Tessaly\u00A0Connect desea instalar",
     "Choisissez le ou les composants Tessaly\u00A0Connect à installer",
     "Choose which Tessaly\u00A0Connect component(s) to install",
     "Escolha quais componentes do Tessaly\u00A0Connect instalar"},
    {"tqSetup_choosepkg_install", "Installieren", "Instalar", "Installer", "Install", "Instalar"},
    {"tqSetup_choosepkg_zivuzuderiz_help_text", "Diesen Computer fernsteuern.",
     "Controlar este equipo de forma remota.", "Contrôler cet ordinateur à distance.",
     "Control this computer remotely.", "Controlar este computador remotamente."},
    {"tqSetup_choosepkg_ploxaviewer_help_text", "Auf einen anderen Computer zugreifen.",
     "Acceder a otro equipo.", "Accéder à un autre ordinateur.", "Access another computer.",
     "Acessar outro computador."},
    {"tqSetup_download_cancelled", "Download abgebrochen", "Descarga cancelada",
     "Téléchargement annulé", "Download cancelled", "Download cancelado"},
    {"tqSetup_download_downloading_fmt", "%S wird heruntergeladen...", "Descargando %S...",
     "Téléchargement de %S...", "Downloading %S...", "Baixando %S..."},
    {"tqSetup_error_cmdout", "Ausgabe des Installationsbefehls",
     "Salida del comando de instalación", "Sortie de la commande d'installation",
     "Install command output", "Saída do comando de instalação"},
    {"tqSetup_error_cmdoutbtn", "Ausgabe des Installationsbefehls anzeigen...",
     "Mostrar la salida del comando de instalación...",
     "Afficher la sortie de la commande d'installation...", "Show install command output...",
     "Mostrar a saída do comando de instalação..."},
    {"tqSetup_error_install_failed", "Installation fehlgeschlagen", "Error en la instalación",
     "Échec de l'installation", "Installation failed", "Falha na instalação"},
    {"tqSetup_error_install_failed_more",
     "Beim Installieren von Tessaly\u00A0Connect ist ein Fehler aufgetreten",
     "Se ha producido un error al intentar instalar Tessaly\u00A0Connect",
     "Une erreur s'est produite lors de l'installation de Tessaly\u00A0Connect",
     "An error occurred while attempting to install Tessaly\u00A0Connect",
     "Ocorreu um erro ao tentar instalar o Tessaly\u00A0Connect"},
    {"tqSetup_error_no_install_cmd", "Kein geeigneter Installationsbefehl gefunden",
     "No se ha encontrado ningún comando de instalación adecuado",
     "Aucune commande d'installation appropriée trouvée",
     "No suitable install command found", "Nenhum comando de instalação adequado encontrado"},
    {"tqSetup_error_retrybtn", "Erneut versuchen", "Volver a intentarlo", "Réessayer",
     "Try again", "Tentar novamente"},
    {"tqSetup_error_support_html_fmt",
     "Bitte installieren Sie erneut. Wenn das Problem weiterhin besteht, lesen Sie unsere "
     "<a href=\"%S\">Online-Hilfe</a>",
     "Intente reinstalar. Si el problema continúa, consulte nuestra "
     "<a href=\"%S\">Ayuda en línea</a>",
     "Veuillez réessayer l'installation. Si le problème persiste, consultez notre "
     "<a href=\"%S\">Aide en ligne</a>",
     "Please try reinstalling. If the problem persists refer to our "
     "<a href=\"%S\">Online Help</a>",
     "Tente reinstalar. Se o problema persistir, consulte nossa "
     "<a href=\"%S\">Ajuda online</a>"},
    {"tqSetup_initial_accept_and_install", "Akzeptieren und installieren", "Aceptar e instalar",
     "Accepter et installer", "Accept and Install", "Aceitar e instalar"},
    {"tqSetup_initial_choosepkg", "Installation anpassen", "Personalizar la instalación",
     "Personnaliser l'installation", "Customize installation", "Personalizar a instalação"},
    {"tqSetup_initial_eula_pp_html_fmt",
     "Indem Sie fortfahren, stimmen Sie der\n<a href=\"%1$S\">Endbenutzer-Lizenzvereinbarung</a> "
     "und der <a href=\"%2$S\">Datenschutzrichtlinie</a> zu",
     "Al continuar, acepta el\n<a href=\"%1$S\">Contrato de licencia de usuario final</a> y la "
     "<a href=\"%2$S\">Política de privacidad</a>",
     "En continuant, vous acceptez le\n<a href=\"%1$S\">Contrat de licence utilisateur final</a> "
     "et la <a href=\"%2$S\">Politique de confidentialité</a>",
     "By proceeding you agree to the\n<a href=\"%1$S\">End User License Agreement</a> and "
     "<a href=\"%2$S\">Privacy Policy</a>",
     "Ao continuar, você concorda com o\n<a href=\"%1$S\">Contrato de Licença do Usuário "
     "Final</a> e a <a href=\"%2$S\">Política de Privacidade</a>"},
    {"tqSetup_install_cancelled", "Installation abgebrochen", "Instalación cancelada",
     "Installation annulée", "Installation cancelled", "Instalação cancelada"},
    {"tqSetup_install_elevating", "Rechte werden angefordert...", "Elevando privilegios...",
     "Élévation des privilèges...", "Elevating...", "Elevando privilégios..."},
    {"tqSetup_install_elevation_failed", "Anfordern der Rechte fehlgeschlagen",
     "Error al elevar los privilegios", "Échec de l'élévation des privilèges",
     "Elevation failed", "Falha ao elevar os privilégios"},
    {"tqSetup_install_errorcode_fmt", "Fehlercode: %D", "Código de error: %D",
     "Code d'erreur : %D", "Error code: %D", "Código de erro: %D"},
    {"tqSetup_install_installing_fmt", "%S wird installiert...", "Instalando %S...",
     "Installation de %S...", "Installing %S...", "Instalando %S..."},
    {"tqSetup_install_output_dropped_fmt", "(%S der früheren Ausgabe nicht angezeigt)",
     "(salida anterior no mostrada: %S)", "(sortie précédente non affichée : %S)",
     "(%S of earlier output not shown)", "(saída anterior não exibida: %S)"},
    {"tqSetup_install_success", "Installation erfolgreich", "Instalación correcta",
     "Installation réussie", "Installation Successful", "Instalação concluída"},
    {"tqSetup_launch", "Starten", "Iniciar", "Lancer", "Launch", "Iniciar"},
    {"tqSetup_linux_disable_wayland_fmt",
     "Möchten Sie den aktuellen Anzeigeserver abschalten, indem Sie seine Einstellung in %S "
     "ändern?  Dies ist für Tessaly\u00A0Server im Dienstmodus erforderlich.  Möglicherweise "
     "müssen Sie den Computer danach neu starten.",
     "¿Desea desactivar el servidor de pantalla actual cambiando su ajuste en %S?  Es necesario "
     "para Tessaly\u00A0Server en modo de servicio.  Puede que tenga que reiniciar después.",
     "Voulez-vous désactiver le serveur d'affichage actuel en modifiant son paramètre dans %S ?  "
     "Cela est nécessaire pour Tessaly\u00A0Server en mode service.  Un redémarrage peut être "
     "nécessaire ensuite.",
     "Would you like to switch off the current display server by changing its setting in %S?  "
     "This is required for Tessaly\u00A0Server in Service Mode.  You may need to reboot "
     "afterwards.",
     "Deseja desativar o servidor de exibição atual alterando sua configuração em %S?  Isso é "
     "necessário para o Tessaly\u00A0Server no modo de serviço.  Talvez seja necessário "
     "reiniciar depois."},
    {"tqSetup_linux_errorcode_fmt", "Fehlercode nach der Installation: %D",
     "Código de error posterior a la instalación: %D", "Code d'erreur post-installation : %D",
     "Post-install error code: %D", "Código de erro pós-instalação: %D"},
    {"tqSetup_settings_analytics",
     "Anonyme Nutzungsdaten senden, um Tessaly\u00A0Connect zu verbessern",
     "Enviar datos de uso anónimos para ayudar a mejorar Tessaly\u00A0Connect",
     "Envoyer des données d'utilisation anonymes pour aider à améliorer Tessaly\u00A0Connect",
     "Send anonymous usage data to help improve Tessaly\u00A0Connect",
     "Enviar dados de uso anônimos para ajudar a melhorar o Tessaly\u00A0Connect"},
    {"tqSetup_settings_sysauth_desc_html_fmt",
     "Verwenden Sie Benutzername und Passwort eines %1$S-Kontos auf diesem Computer oder in "
     "einer Domäne. <a href=\"%2$S\">Weitere Informationen</a>",
     "Utilice el nombre de usuario y la contraseña de una cuenta de %1$S de este equipo o de un "
     "dominio. <a href=\"%2$S\">Más información</a>",
     "Utilisez le nom d'utilisateur et le mot de passe d'un compte %1$S de cet ordinateur ou "
     "d'un domaine. <a href=\"%2$S\">En savoir plus</a>",
     "Use the username and password of a %1$S account on this computer or on a domain. "
     "<a href=\"%2$S\">Learn more</a>",
     "Use o nome de usuário e a senha de uma conta %1$S neste computador ou em um domínio. "
     "<a href=\"%2$S\">Saiba mais</a>"},
    {"tqSetup_settings_text1", "Willkommen bei Tessaly\u00A0Connect",
     "Bienvenido a Tessaly\u00A0Connect", "Bienvenue dans Tessaly\u00A0Connect",
     "Welcome to Tessaly\u00A0Connect", "Bem-vindo ao Tessaly\u00A0Connect"},
    {"tqSetup_settings_text2", "Zu diesem Gerät kann eine Verbindung hergestellt werden mit:",
     "Es posible conectarse a este dispositivo mediante:",
     "Il est possible de se connecter à cet appareil avec :",
     "This device can be connected to using:", "É possível se conectar a este dispositivo usando:"},
    {"tqSetup_settings_updates",
     "Automatisch nach wichtigen Sicherheitspatches und Updates suchen",
     "Buscar automáticamente revisiones de seguridad críticas y actualizaciones",
     "Rechercher automatiquement les correctifs de sécurité critiques et les mises à jour",
     "Check automatically for critical security patches and updates",
     "Verificar automaticamente se há patches de segurança críticos e atualizações"},
    {"tqSetup_setupapp_name_r", "Tessaly® Connect-Einrichtung", "Instalación de Tessaly® Connect",
     "Installation de Tessaly® Connect", "Tessaly® Connect Setup",
     "Instalação do Tessaly® Connect"},
    {"tqSetup_setupdlg_title", "Tessaly Connect-Einrichtung", "Instalación de Tessaly Connect",
     "Installation de Tessaly Connect", "Tessaly Connect Setup", "Instalação do Tessaly Connect"},
    {"tqSetup_signinchoose_nosignin_btn", "Nur für direkte oder Offline-Verbindungen verwenden",
     "Usar solo para conexiones directas o sin conexión",
     "Utiliser uniquement pour les connexions directes ou hors ligne",
     "Use only for direct or offline connectivity",
     "Usar apenas para conexões diretas ou offline"},
    {"tqSetup_signinchoose_signin_btn", "Zum Fortfahren anmelden", "Iniciar sesión para continuar",
     "Se connecter pour continuer", "Sign in to continue", "Entrar para continuar"},
    {"tqSetup_signinchoose_signin_tag", "Sie haben bereits ein Konto?", "¿Ya tiene una cuenta?",
     "Vous avez déjà un compte ?", "Already have an account?", "Já tem uma conta?"},
    {"tqSetup_signinchoose_timeout",
     "Zeitüberschreitung beim Warten auf den Abschluss der Anmeldung oder Registrierung. Bitte "
     "wählen Sie erneut.",
     "Se agotó el tiempo de espera para completar el inicio de sesión o el registro. Vuelva a "
     "seleccionar.",
     "Le délai d'attente de la connexion ou de l'inscription a expiré. Veuillez choisir à "
     "nouveau.",
     "Timed out waiting for signing in or signing up to complete. Please select again.",
     "O tempo de espera para concluir a entrada ou o cadastro se esgotou. Selecione "
     "novamente."},
    {"tqSetup_signinchoose_trial_btn", "Kostenlose Testversion starten",
     "Iniciar mi prueba gratuita", "Démarrer mon essai gratuit", "Start my free trial",
     "Iniciar minha avaliação gratuita"},
    {"tqSetup_signinchoose_trial_tag", "Neu bei Tessaly\u00A0Connect?",
     "¿Es nuevo en Tessaly\u00A0Connect?", "Nouveau sur Tessaly\u00A0Connect ?",
     "New to Tessaly\u00A0Connect?", "Novo no Tessaly\u00A0Connect?"},
    {"tqSetup_signingin_browser_trouble", "Probleme, den Browser zu sehen?",
     "¿Tiene problemas para ver el navegador?", "Vous ne voyez pas le navigateur ?",
     "Having trouble seeing the browser?", "Está com problemas para ver o navegador?"},
    {"tqSetup_signingin_go_back", "Zurück und erneut versuchen", "Volver e intentarlo de nuevo",
     "Revenir en arrière et réessayer", "Go back and try again", "Voltar e tentar novamente"},
    {"tqSetup_signingin_goto_browser",
     "Wechseln Sie zum Browser, um sich anzumelden oder zu registrieren",
     "Vaya al navegador para iniciar sesión o registrarse",
     "Accédez au navigateur pour vous connecter ou vous inscrire",
     "Go to the browser to sign in or sign up",
     "Vá para o navegador para entrar ou se cadastrar"},
    {"tqSetup_urihandler_error_fmt",
     "Fehler beim Kontaktieren der Tessaly\u00A0Connect-Einrichtung\n\nDetails: %S",
     "Error al contactar con la instalación de Tessaly\u00A0Connect\n\nDetalles: %S",
     "Erreur lors de la communication avec l'installation de Tessaly\u00A0Connect\n\nDétails : %S",
     "Error contacting Tessaly\u00A0Connect Setup\n\nDetails: %S",
     "Erro ao contatar a instalação do Tessaly\u00A0Connect\n\nDetalhes: %S"},
};

// Passed to loc::registerCatalogue on every call; the header says only the first call adds texts
// and every call counts. Being atomic, it stays well defined if static initialisers on several
// threads register at once.
std::atomic<int> calls{0};

}  // namespace

// Forwards the counter and the whole table. The result, 0 after the first call, comes from
// loc::registerCatalogue, as the test expects.
int registerTranslations() { return loc::registerCatalogue(calls, kRows); }

const loc::CatalogueEntry* translationTable(size_t& count) {
  // Array size over element size gives the row count, 47 in the tests, so it follows kRows by
  // itself.
  count = sizeof(kRows) / sizeof(kRows[0]);
  // The static array itself is returned, not a copy. The test compares these pointers with the
  // ones loc returns, so loc must hold the same strings.
  return kRows;
}

// This overload lets a namespace-scope constant be initialised by a call, which is how
// registration runs before main.
intptr_t registerTranslations(intptr_t word) {
  registerTranslations();
  // The argument comes back unchanged only so that the static initialiser has a value to store.
  return word;
}

// Registered before main, from this file of the library, which programs
// link whole (tq_program).
const intptr_t registered = registerTranslations(intptr_t(0));

}  // namespace tqSetup
