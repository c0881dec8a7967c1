// French texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_fr;
const MessageColumn kColumn_fr = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Capture",
    /*   3 Full Screen */
    "Plein écran",
    /*   4 Region */
    "Zone",
    /*   5 Drag */
    "Tracer une zone",
    /*   6 Active Window */
    "Fenêtre active",
    /*   7 Window Control */
    "Fenêtre ou contrôle",
    /*   8 WebBrowser */
    "Page web",
    /*   9 Color Picker */
    "Sélecteur de couleur",
    /*  10 SaveTo */
    "Destination",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Presse-papiers",
    /*  13 Upload Pixhold */
    "Envoyer vers Pixhold",
    /*  14 Printer */
    "Imprimante",
    /*  15 Open Folder */
    "Ouvrir le dossier",
    /*  16 Made by Dunmerenet */
    "Développé par Dunmerenet",
    /*  17 Hotkey setting */
    "Définir le raccourci clavier",
    /*  18 Sequence #1 */
    "Numérotation #1",
    /*  19 Sequence #2 */
    "Numérotation #2",
    /*  20 DateTime */
    "Date et heure",
    /*  21 Include sound */
    "Inclure l'audio",
    /*  22 Logging */
    "Journalisation",
    /*  23 With Clipboard */
    "Copier aussi dans le Presse-papiers",
    /*  24 Capture Sound */
    "Son de capture",
    /*  25 None */
    "Aucun",
    /*  26 Before capture */
    "Avant la capture",
    /*  27 After capture */
    "Après la capture",
    /*  28 Mouse cursor */
    "Inclure le pointeur de la souris",
    /*  29 Run on system start */
    "Lancer au démarrage de Windows",
    /*  30 Quit */
    "Quitter",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Annuler",
    /*  33 Select folder */
    "Sélectionner un dossier",
    /*  34 OK */
    "Sélectionner",
    /*  35 Are you sure you want to quit? */
    "Êtes-vous sûr de vouloir quitter ?",
    /*  36 Uploading. */
    "Envoi en cours…",
    /*  37 Image upload failed. */
    "Échec de l'envoi de l'image.",
    /*  38 Non capable capture region. */
    "Ce mode de capture n'est pas disponible pour cette destination.",
    /*  39 Setting */
    "Paramètres",
    /*  40 Using shortcut keys in another program. */
    "Le raccourci clavier est déjà utilisé par un autre programme.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "La fonction de capture ne fonctionne pas, car le raccourci clavier n'a pas pu être défini.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Un programme inconnu utilise le raccourci clavier.\n\nVeuillez choisir un autre raccourci clavier.",
    /*  43 Presets */
    "Préréglages",
    /*  44 Add */
    "Ajouter",
    /*  45 Current size */
    "Taille actuelle",
    /*  46 Width */
    "Largeur",
    /*  47 Height */
    "Hauteur",
    /*  48 Capture failed. */
    "Échec de la capture.",
    /*  49 \"%s\" file not found. */
    "Fichier \"%s\" introuvable.",
    /*  50 Limit recording time */
    "Durée maximale d'enregistrement",
    /*  51 Unlimited */
    "Sans limite",
    /*  52 30 minutes */
    "30 minutes",
    /*  53 1 hour */
    "1 heure",
    /*  54 2 hours */
    "2 heures",
    /*  55 4 hours */
    "4 heures",
    /*  56 Floating */
    "Fenêtre flottante",
    /*  57 A program preventing clipboard usage is running. */
    "Un autre programme bloque l'accès au Presse-papiers.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Enregistrer l'image",
    /*  60 Delete Floating */
    "Fermer la fenêtre flottante",
    /*  61 Delete All Floating */
    "Fermer toutes les fenêtres flottantes",
    /*  62 Web page capture is not available. */
    "La capture de pages web n'est pas disponible.",
    /*  63 Failed to select a folder. */
    "Impossible de sélectionner le dossier.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Ni Microsoft Edge ni Google Chrome ne sont installés.",
    /*  65 Browser executable not found. */
    "Exécutable du navigateur introuvable.",
    /*  66 Failed to launch the browser. */
    "Impossible de lancer le navigateur.",
    /*  67 Failed to connect to the browser. */
    "Impossible de se connecter au navigateur.",
    /*  68 The browser is not connected. */
    "Le navigateur n'est pas connecté.",
    /*  69 A capture is already in progress. */
    "Une capture est déjà en cours.",
    /*  70 No page tab to capture. */
    "Aucun onglet contenant une page à capturer.",
    /*  71 No visible tab found. */
    "Aucun onglet visible n'a été trouvé.",
    /*  72 Capture timed out. */
    "Le délai de capture a expiré.",
    /*  73 The page is too large to capture. */
    "La page est trop grande pour être capturée.",
    /*  74 Screenshot data was not received. */
    "Les données de la capture n'ont pas été reçues.",
    /*  75 Failed to process the browser response. */
    "Impossible de traiter la réponse du navigateur.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Le fichier libwebp.dll, nécessaire pour enregistrer au format WebP, est introuvable.",
    /*  77 Cannot load libwebp.dll. */
    "Impossible de charger libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "Le fichier libwebp.dll est endommagé ou sa version n'est pas prise en charge.",
    /*  79 The image to save is empty. */
    "L'image à enregistrer est vide.",
    /*  80 Cannot read the image data. */
    "Impossible de lire les données de l'image.",
    /*  81 WebP encoding failed. */
    "Échec de l'encodage WebP.",
    /*  82 Cannot start recording. */
    "Impossible de démarrer l'enregistrement.",
    /*  83 No text recognition language is available. */
    "Aucune langue de reconnaissance de texte n'est disponible.",
    /*  84 Cannot read the screen. */
    "Impossible de lire l'écran.",
    /*  85 Copy */
    "Copier",
    /*  86 Delete */
    "Supprimer",
    /*  87 Recording */
    "Enregistrement en cours",
    /*  88 Recording is in progress. */
    "Un enregistrement est en cours.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Un antivirus défectueux ou un programme malveillant a bloqué le lancement au démarrage de Windows.",
    /*  90 GIF(Video) */
    "GIF (vidéo)",
    /*  91 WebP(Video) */
    "WebP (vidéo)",
    /*  92 Animation frame rate */
    "Fréquence d'images de l'animation",
    /*  93 Cannot continue recording. */
    "Impossible de poursuivre l'enregistrement.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Aucun encodeur H.264 n'a été trouvé.\n\nVeuillez installer le Media Feature Pack.",
    /*  95 Capture */
    "Capture",
    /*  96 Quality */
    "Qualité",
    /*  97 Text recognition language */
    "Langue de reconnaissance de texte",
    /*  98 Set Folder */
    "Choisir le dossier",
    /*  99 Settings */
    "Paramètres",
    /* 100 General */
    "Général",
    /* 101 Recording */
    "Enregistrement",
    /* 102 Language */
    "Langue",
    /* 103 File name */
    "Nom de fichier",
    /* 104 Hotkey */
    "Raccourci clavier",
    /* 105 Reset */
    "Réinitialiser",
    /* 106 Press a key */
    "Tapez une touche",
    /* 107 Area window color */
    "Couleur du cadre de la zone",
};

}  // namespace zm::i18n
