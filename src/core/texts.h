// The program's French texts, each written once: what its dialogs, its console and
// kalvores-update's lines say, and the names that a screen reader gives the main window's parts.
// The core, the platform layer, the engine, the windows and kalvores-update take them from here.
// (The layouts' own captions live in resources/*.ui; the reference tables of the currencies
// and countries in devise.cpp and ecbpage.cpp.)
#pragma once

namespace kalvores {

// The captions of the update's dialogs, and the lead of kalvores-update's error lines.
inline constexpr const char* kUpdateErrorCaption = "Erreur mise-à-jour";
inline constexpr const char* kUpdateWarningCaption = "Problème mise-à-jour";

// The extraction's verdicts on the rows of a page.
inline constexpr const char* kTooFewRowsText = "Le fichier téléchargé ne contient pas les données prévues!";
inline constexpr const char* kMissingRowsText = "Le fichier téléchargé ne contient pas toutes les kalvores!";
inline constexpr const char* kExtraRowsText = "Le fichier téléchargé contient des kalvores supplémentaires!";

// The download failed: no page, the rates unchanged.
inline constexpr const char* kDownloadFailedText = "Pas possible de télécharger les kalvores actuelles!";
// Another update holds the folder's lock.
inline constexpr const char* kUpdateBusyText = "Une mise-à-jour est déjà en cours dans ce dossier.";
// The console's line for a download script missing from the rate folder, before its full path.
inline constexpr const char* kScriptMissingText = "Script de téléchargement introuvable: ";

// kalvores-update's last line, by outcome: the lead of the written rates' line, then the others.
inline constexpr const char* kUpdateDoneText = "Mise-à-jour réussie : ";
inline constexpr const char* kUpdateWarnedText = "Mise-à-jour faite avec un avertissement : ";
inline constexpr const char* kUpdateRefusedText = "Mise-à-jour refusée : les kalvores précédentes restent dans ";
inline constexpr const char* kUpdateInterruptedText =
    "Mise-à-jour interrompue : le dossier ou ses fichiers ne sont pas utilisables.";
inline constexpr const char* kNoUserFolderText = "Aucun dossier de l'utilisateur (HOME n'est pas défini).";
// Told to end before it wrote anything: the lead, the request's name, then the rest.
inline constexpr const char* kStoppedLead = "Mise-à-jour arrêtée sur demande (";
inline constexpr const char* kStoppedRest = ") : le script de téléchargement est arrêté, les kalvores restent inchangées.";
// A folder that cannot be entered, or made: before its name in double quotes.
inline constexpr const char* kCannotEnterFolder = "Impossible d'entrer dans le dossier \"";
inline constexpr const char* kCannotMakeFolder = "Impossible de créer le dossier \"";

// The folder lock: the lead before the folder's name, then what failed (before the lock file's
// name, the system's reason in parentheses after it), or a link at the lock file's place.
inline constexpr const char* kNoUpdateInFolder = "Pas de mise-à-jour possible dans le dossier \"";
inline constexpr const char* kLockFileLead = "\" : son fichier ";
inline constexpr const char* kLockCannotOpen = " ne peut être ni créé ni ouvert (";
inline constexpr const char* kLockCannotLock = " ne peut pas être verrouillé (";
inline constexpr const char* kLockIsLink = "\" : c'est un lien, et la mise-à-jour ne suit aucun lien.";

// The seeding of the user's folder (QString::arg: the script's name, then paths).
inline constexpr const char* kScriptReplacedText =
    "Le script %1 du dossier est remplacé par la version installée, plus récente : %2.";
inline constexpr const char* kNewerScriptText =
    "Un %1 plus récent est installé : %2. Celui du dossier, %3, a été modifié et reste tel "
    "quel ; pour prendre le nouveau, remplacez-le par celui-là.";

// The text files' errors: what failed, before the file's name.
inline constexpr const char* kCannotOpenFile = "Impossible d'ouvrir le fichier";
inline constexpr const char* kCannotCreateFile = "Impossible de créer le fichier";
inline constexpr const char* kCannotReadFile = "Impossible de lire le fichier";
inline constexpr const char* kCannotWriteFile = "Impossible d'écrire le fichier";
inline constexpr const char* kCannotCloseFile = "Impossible de fermer le fichier";
inline constexpr const char* kInOutErrorOnFile = "Erreur d'entrée-sortie sur le fichier";

// The conversion's dialogs.
inline constexpr const char* kInvalidDataCaption = "Données invalides";
inline constexpr const char* kNoAmountText = "Il faut bien entrer un montant!";
inline constexpr const char* kSameCurrencyLead = "Pas sensé de convertir des ";  // FROM en TO!
inline constexpr const char* kNoRateLead = "Aucun cours valable pour la devise ";  // CODE!
inline constexpr const char* kTooLargeText = "Le montant converti est trop grand pour être affiché!";

// The names of the main window's parts for a screen reader.
inline constexpr const char* kPrincipalTableName = "Devises principales";
inline constexpr const char* kOtherTableName = "Autres devises";
inline constexpr const char* kTablePartName = "Devises %1 à %2, %3";  // first, last, order
inline constexpr const char* kEmptyTableName = "Aucune devise";
inline constexpr const char* kOrderDeviseName = "tri par devise";
inline constexpr const char* kOrderCurrencyName = "tri par monnaie";
inline constexpr const char* kOrderCountryName = "tri par pays";
inline constexpr const char* kOrderDefaultName = "tri par défaut";
inline constexpr const char* kCentralName = "Cours et conversion";

// kalvores-update's help: the usage, the platform's script name, how the folder is chosen, the
// platform's user folder (kUserFolderHelpPosix, kUserFolderHelpWindows), the rest, and what the
// platform says of the console (kConsoleHelpWindows; nothing elsewhere).
inline constexpr const char* kUpdaterHelpUsage =
    "Usage : kalvores-update [--user-folder | --seed-user-folder] [--scheduled]\n"
    "\n"
    "Met à jour les kalvores (les cours de change) comme Fichier > « Mise-à-jour » de Kalvores,\n"
    "sans fenêtre : lance le script de téléchargement du dossier des cours, ";
inline constexpr const char* kUpdaterHelpFolder =
    ",\n"
    "affiche ce qu'il dit, puis écrit le nouveau kalvores.txt (l'ancien est gardé dans\n"
    "kalvores.bak) et finit par une ligne qui dit le résultat.\n"
    "\n"
    "Le dossier des cours est le dossier courant, sauf avec :\n";
inline constexpr const char* kUserFolderHelpPosix =
    "  --user-folder  le dossier de l'utilisateur, celui de kalvores-launcher ($KALVORES_HOME,\n"
    "                 sinon $XDG_DATA_HOME/kalvores, sinon ~/.local/share/kalvores), créé et garni\n";
inline constexpr const char* kUserFolderHelpWindows =
    "  --user-folder  le dossier de l'utilisateur, %APPDATA%\\Kalvores (celui du raccourci du\n"
    "                 menu Démarrer), créé et garni\n";
inline constexpr const char* kUpdaterHelpRest =
    "                 au besoin des fichiers installés : un script de téléchargement que\n"
    "                 Kalvores a livré et qui n'a pas été modifié y est remplacé par la\n"
    "                 version installée ; tout autre fichier reste tel quel.\n"
    "  --seed-user-folder\n"
    "                 garnit ainsi le dossier de l'utilisateur, sans mise-à-jour.\n"
    "\n"
    "Autres options :\n"
    "  --scheduled    pour un lancement planifié : des kalvores écrites avec un avertissement\n"
    "                 finissent par le code 0 (au lieu de 1), la dernière ligne disant\n"
    "                 toujours l'avertissement.\n"
    "  --help         affiche cette aide.\n"
    "\n"
    "Codes de sortie :\n"
    "  0   nouvelles kalvores écrites ;\n"
    "  1   écrites, avec un avertissement (des lignes manquent ou sont en trop), 0 avec\n"
    "      --scheduled ;\n"
    "  2   téléchargement impossible, kalvores inchangées ;\n"
    "  3   page refusée (trop peu de lignes), anciennes kalvores gardées ;\n"
    "  4   dossier ou fichiers inutilisables (dossier inaccessible, erreur de lecture ou d'écriture) ;\n"
    "  5   une autre mise-à-jour est déjà en cours dans ce dossier ;\n"
    "  6   mise-à-jour arrêtée sur demande (SIGTERM, SIGINT, Ctrl+C) avant d'écrire, fichiers inchangés ;\n"
    "  64  mauvais usage (option inconnue).\n";
inline constexpr const char* kConsoleHelpWindows =
    "\n"
    "Programme sans fenêtre de console, il écrit dans celle de l'invite de commandes qui le\n"
    "lance, mais l'invite n'attend pas sa fin : « start /wait kalvores-update.exe » l'attend et\n"
    "garde son code de sortie dans %ERRORLEVEL%, comme le fait de lui-même un fichier .bat.\n";

// The names of Windows' requests to end, in kalvores-update's line (kStoppedLead).
inline constexpr const char* kStopCtrlC = "Ctrl+C";
inline constexpr const char* kStopCtrlBreak = "Ctrl+Attn";
inline constexpr const char* kStopConsoleClosed = "la fermeture de la console";
inline constexpr const char* kStopLogoff = "la fin de la session";
inline constexpr const char* kStopShutdown = "l'arrêt du système";

// The About box's text.
inline constexpr const char* kAboutDescription =
    "\"Kalvores\" est un convertisseur de kalvores, se basant sur les cours de change publiés ";
inline constexpr const char* kAboutSource = "sur le site Web de la Banque de France (https://www.banque-france.fr).\r\r";
inline constexpr const char* kAboutVersion = "Version 1.0, écrite par le projet Kalvores en 2026.";

}  // namespace kalvores
