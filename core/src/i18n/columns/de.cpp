// German texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_de;
const MessageColumn kColumn_de = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Aufnahme",
    /*   3 Full Screen */
    "Vollbild",
    /*   4 Region */
    "Bereich",
    /*   5 Drag */
    "Bereich aufziehen",
    /*   6 Active Window */
    "Aktives Fenster",
    /*   7 Window Control */
    "Fenster/Steuerelement",
    /*   8 WebBrowser */
    "Webseite",
    /*   9 Color Picker */
    "Farbauswahl",
    /*  10 SaveTo */
    "Ausgabe",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Zwischenablage",
    /*  13 Upload Pixhold */
    "Auf Pixhold hochladen",
    /*  14 Printer */
    "Drucker",
    /*  15 Open Folder */
    "Ordner öffnen",
    /*  16 Made by Dunmerenet */
    "Entwickelt von Dunmerenet",
    /*  17 Hotkey setting */
    "Tastenkombination festlegen",
    /*  18 Sequence #1 */
    "Fortlaufend #1",
    /*  19 Sequence #2 */
    "Fortlaufend #2",
    /*  20 DateTime */
    "Datum und Uhrzeit",
    /*  21 Include sound */
    "Ton aufzeichnen",
    /*  22 Logging */
    "Protokollierung",
    /*  23 With Clipboard */
    "Auch in die Zwischenablage kopieren",
    /*  24 Capture Sound */
    "Aufnahmeton",
    /*  25 None */
    "Kein",
    /*  26 Before capture */
    "Vor der Aufnahme",
    /*  27 After capture */
    "Nach der Aufnahme",
    /*  28 Mouse cursor */
    "Mauszeiger",
    /*  29 Run on system start */
    "Beim Systemstart ausführen",
    /*  30 Quit */
    "Beenden",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Abbrechen",
    /*  33 Select folder */
    "Ordner auswählen",
    /*  34 OK */
    "Auswählen",
    /*  35 Are you sure you want to quit? */
    "Möchten Sie das Programm wirklich beenden?",
    /*  36 Uploading. */
    "Wird hochgeladen…",
    /*  37 Image upload failed. */
    "Das Bild konnte nicht hochgeladen werden.",
    /*  38 Non capable capture region. */
    "Dieser Aufnahmemodus kann mit der gewählten Speicheroption nicht verwendet werden.",
    /*  39 Setting */
    "Einstellungen",
    /*  40 Using shortcut keys in another program. */
    "Die Tastenkombination wird bereits von einem anderen Programm verwendet.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Die Aufnahmefunktion ist nicht verfügbar, da die Tastenkombination nicht registriert werden konnte.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Ein unbekanntes Programm verwendet die Tastenkombination.\n\nBitte ändern Sie die Tastenkombination.",
    /*  43 Presets */
    "Vorgaben",
    /*  44 Add */
    "Hinzufügen",
    /*  45 Current size */
    "Aktuelle Größe",
    /*  46 Width */
    "Breite",
    /*  47 Height */
    "Höhe",
    /*  48 Capture failed. */
    "Die Aufnahme ist fehlgeschlagen.",
    /*  49 \"%s\" file not found. */
    "Die Datei \"%s\" wurde nicht gefunden.",
    /*  50 Limit recording time */
    "Maximale Aufzeichnungsdauer",
    /*  51 Unlimited */
    "Unbegrenzt",
    /*  52 30 minutes */
    "30 Minuten",
    /*  53 1 hour */
    "1 Stunde",
    /*  54 2 hours */
    "2 Stunden",
    /*  55 4 hours */
    "4 Stunden",
    /*  56 Floating */
    "Angeheftetes Fenster",
    /*  57 A program preventing clipboard usage is running. */
    "Ein anderes Programm blockiert die Zwischenablage.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Bild speichern",
    /*  60 Delete Floating */
    "Angeheftetes Fenster schließen",
    /*  61 Delete All Floating */
    "Alle angehefteten Fenster schließen",
    /*  62 Web page capture is not available. */
    "Die Aufnahme von Webseiten ist nicht verfügbar.",
    /*  63 Failed to select a folder. */
    "Der Ordner konnte nicht ausgewählt werden.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge oder Google Chrome ist nicht installiert.",
    /*  65 Browser executable not found. */
    "Die ausführbare Datei des Browsers wurde nicht gefunden.",
    /*  66 Failed to launch the browser. */
    "Der Browser konnte nicht gestartet werden.",
    /*  67 Failed to connect to the browser. */
    "Es konnte keine Verbindung zum Browser hergestellt werden.",
    /*  68 The browser is not connected. */
    "Der Browser ist nicht verbunden.",
    /*  69 A capture is already in progress. */
    "Es läuft bereits eine Aufnahme.",
    /*  70 No page tab to capture. */
    "Es ist kein Tab mit einer Seite zum Aufnehmen vorhanden.",
    /*  71 No visible tab found. */
    "Es wurde kein sichtbarer Tab gefunden.",
    /*  72 Capture timed out. */
    "Zeitüberschreitung bei der Aufnahme.",
    /*  73 The page is too large to capture. */
    "Die Seite ist zu groß für eine Aufnahme.",
    /*  74 Screenshot data was not received. */
    "Die Aufnahmedaten wurden nicht empfangen.",
    /*  75 Failed to process the browser response. */
    "Die Antwort des Browsers konnte nicht verarbeitet werden.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Die zum Speichern im WebP-Format benötigte Datei libwebp.dll fehlt.",
    /*  77 Cannot load libwebp.dll. */
    "libwebp.dll kann nicht geladen werden.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll ist beschädigt oder liegt in einer nicht unterstützten Version vor.",
    /*  79 The image to save is empty. */
    "Das zu speichernde Bild ist leer.",
    /*  80 Cannot read the image data. */
    "Die Bilddaten können nicht gelesen werden.",
    /*  81 WebP encoding failed. */
    "Die WebP-Codierung ist fehlgeschlagen.",
    /*  82 Cannot start recording. */
    "Die Aufzeichnung kann nicht gestartet werden.",
    /*  83 No text recognition language is available. */
    "Es ist keine Sprache für die Texterkennung verfügbar.",
    /*  84 Cannot read the screen. */
    "Der Bildschirminhalt kann nicht gelesen werden.",
    /*  85 Copy */
    "Kopieren",
    /*  86 Delete */
    "Löschen",
    /*  87 Recording */
    "Aufzeichnung läuft",
    /*  88 Recording is in progress. */
    "Es läuft gerade eine Aufzeichnung.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Ein fehlerhaftes Antivirenprogramm oder ein Schadprogramm hat die Ausführung beim Systemstart blockiert.",
    /*  90 GIF(Video) */
    "GIF (Video)",
    /*  91 WebP(Video) */
    "WebP (Video)",
    /*  92 Animation frame rate */
    "Bildrate der Animation",
    /*  93 Cannot continue recording. */
    "Die Aufzeichnung kann nicht fortgesetzt werden.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Es wurde kein H.264-Encoder gefunden.\n\nBitte installieren Sie das Media Feature Pack.",
    /*  95 Capture */
    "Aufnahme",
    /*  96 Quality */
    "Qualität",
    /*  97 Text recognition language */
    "Sprache der Texterkennung",
    /*  98 Set Folder */
    "Ordner festlegen",
    /*  99 Settings */
    "Einstellungen",
    /* 100 General */
    "Allgemein",
    /* 101 Recording */
    "Aufzeichnung",
    /* 102 Language */
    "Sprache",
    /* 103 File name */
    "Dateiname",
    /* 104 Hotkey */
    "Tastenkombination",
    /* 105 Reset */
    "Zurücksetzen",
    /* 106 Press a key */
    "Taste drücken",
    /* 107 Area window color */
    "Farbe des Bereichsfensters",
};

}  // namespace zm::i18n
