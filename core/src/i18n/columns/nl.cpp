// Dutch texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_nl;
const MessageColumn kColumn_nl = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Vastleggen",
    /*   3 Full Screen */
    "Volledig scherm",
    /*   4 Region */
    "Gebied",
    /*   5 Drag */
    "Gebied tekenen",
    /*   6 Active Window */
    "Actief venster",
    /*   7 Window Control */
    "Venster/besturingselement",
    /*   8 WebBrowser */
    "Webpagina",
    /*   9 Color Picker */
    "Kleurkiezer",
    /*  10 SaveTo */
    "Uitvoer",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Klembord",
    /*  13 Upload Pixhold */
    "Uploaden naar Pixhold",
    /*  14 Printer */
    "Printer",
    /*  15 Open Folder */
    "Map openen",
    /*  16 Made by Dunmerenet */
    "Ontwikkeld door Dunmerenet",
    /*  17 Hotkey setting */
    "Sneltoets instellen",
    /*  18 Sequence #1 */
    "Volgnummer #1",
    /*  19 Sequence #2 */
    "Volgnummer #2",
    /*  20 DateTime */
    "Datum en tijd",
    /*  21 Include sound */
    "Geluid opnemen",
    /*  22 Logging */
    "Logboek bijhouden",
    /*  23 With Clipboard */
    "Ook naar klembord kopiëren",
    /*  24 Capture Sound */
    "Geluid bij vastleggen",
    /*  25 None */
    "Geen",
    /*  26 Before capture */
    "Vóór het vastleggen",
    /*  27 After capture */
    "Na het vastleggen",
    /*  28 Mouse cursor */
    "Muisaanwijzer",
    /*  29 Run on system start */
    "Uitvoeren bij opstarten",
    /*  30 Quit */
    "Afsluiten",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Annuleren",
    /*  33 Select folder */
    "Map selecteren",
    /*  34 OK */
    "Selecteren",
    /*  35 Are you sure you want to quit? */
    "Weet u zeker dat u wilt afsluiten?",
    /*  36 Uploading. */
    "Bezig met uploaden…",
    /*  37 Image upload failed. */
    "Het uploaden van de afbeelding is mislukt.",
    /*  38 Non capable capture region. */
    "Deze manier van vastleggen kan niet worden gebruikt met de gekozen opslagoptie.",
    /*  39 Setting */
    "Instellingen",
    /*  40 Using shortcut keys in another program. */
    "De sneltoets wordt al door een ander programma gebruikt.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Vastleggen werkt niet omdat de sneltoets niet kon worden geregistreerd.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Een onbekend programma gebruikt de sneltoets.\n\nKies een andere sneltoets.",
    /*  43 Presets */
    "Voorinstellingen",
    /*  44 Add */
    "Toevoegen",
    /*  45 Current size */
    "Huidige grootte",
    /*  46 Width */
    "Breedte",
    /*  47 Height */
    "Hoogte",
    /*  48 Capture failed. */
    "Vastleggen is mislukt.",
    /*  49 \"%s\" file not found. */
    "Het bestand \"%s\" is niet gevonden.",
    /*  50 Limit recording time */
    "Opnameduur beperken",
    /*  51 Unlimited */
    "Onbeperkt",
    /*  52 30 minutes */
    "30 minuten",
    /*  53 1 hour */
    "1 uur",
    /*  54 2 hours */
    "2 uur",
    /*  55 4 hours */
    "4 uur",
    /*  56 Floating */
    "Zwevend venster",
    /*  57 A program preventing clipboard usage is running. */
    "Een ander programma blokkeert het klembord.",
    /*  58 Format */
    "Indeling",
    /*  59 Save Image */
    "Afbeelding opslaan",
    /*  60 Delete Floating */
    "Zwevend venster sluiten",
    /*  61 Delete All Floating */
    "Alle zwevende vensters sluiten",
    /*  62 Web page capture is not available. */
    "Webpagina's vastleggen is niet beschikbaar.",
    /*  63 Failed to select a folder. */
    "Het selecteren van een map is mislukt.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge of Google Chrome is niet geïnstalleerd.",
    /*  65 Browser executable not found. */
    "Het uitvoerbare bestand van de browser is niet gevonden.",
    /*  66 Failed to launch the browser. */
    "Kan de browser niet starten.",
    /*  67 Failed to connect to the browser. */
    "Kan geen verbinding maken met de browser.",
    /*  68 The browser is not connected. */
    "De browser is niet verbonden.",
    /*  69 A capture is already in progress. */
    "Vastleggen is al bezig.",
    /*  70 No page tab to capture. */
    "Er is geen tabblad met een pagina om vast te leggen.",
    /*  71 No visible tab found. */
    "Er is geen zichtbaar tabblad gevonden.",
    /*  72 Capture timed out. */
    "Er is een time-out opgetreden bij het vastleggen.",
    /*  73 The page is too large to capture. */
    "De pagina is te groot om vast te leggen.",
    /*  74 Screenshot data was not received. */
    "De afbeeldingsgegevens zijn niet ontvangen.",
    /*  75 Failed to process the browser response. */
    "Kan het antwoord van de browser niet verwerken.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Het bestand libwebp.dll, dat nodig is om als WebP op te slaan, ontbreekt.",
    /*  77 Cannot load libwebp.dll. */
    "Kan libwebp.dll niet laden.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll is beschadigd of is een niet-ondersteunde versie.",
    /*  79 The image to save is empty. */
    "De op te slaan afbeelding is leeg.",
    /*  80 Cannot read the image data. */
    "Kan de afbeeldingsgegevens niet lezen.",
    /*  81 WebP encoding failed. */
    "WebP-codering is mislukt.",
    /*  82 Cannot start recording. */
    "Kan de opname niet starten.",
    /*  83 No text recognition language is available. */
    "Er is geen taal voor tekstherkenning beschikbaar.",
    /*  84 Cannot read the screen. */
    "Kan het scherm niet lezen.",
    /*  85 Copy */
    "Kopiëren",
    /*  86 Delete */
    "Verwijderen",
    /*  87 Recording */
    "Opname bezig",
    /*  88 Recording is in progress. */
    "Er loopt een opname.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Een defect antivirusprogramma of schadelijk programma heeft het uitvoeren bij opstarten geblokkeerd.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Framesnelheid van animaties",
    /*  93 Cannot continue recording. */
    "Kan de opname niet voortzetten.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Er is geen H.264-encoder gevonden.\n\nInstalleer het Media Feature Pack.",
    /*  95 Capture */
    "Vastleggen",
    /*  96 Quality */
    "Kwaliteit",
    /*  97 Text recognition language */
    "Taal voor tekstherkenning",
    /*  98 Set Folder */
    "Map instellen",
    /*  99 Settings */
    "Instellingen",
    /* 100 General */
    "Algemeen",
    /* 101 Recording */
    "Opname",
    /* 102 Language */
    "Taal",
    /* 103 File name */
    "Bestandsnaam",
    /* 104 Hotkey */
    "Sneltoets",
    /* 105 Reset */
    "Opnieuw instellen",
    /* 106 Press a key */
    "Druk op een toets",
    /* 107 Area window color */
    "Kleur van het gebiedsvenster",
};

}  // namespace zm::i18n
