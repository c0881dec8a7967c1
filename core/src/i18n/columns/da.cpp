// Danish texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_da;
const MessageColumn kColumn_da = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Skærmbillede",
    /*   3 Full Screen */
    "Fuld skærm",
    /*   4 Region */
    "Område",
    /*   5 Drag */
    "Markér område",
    /*   6 Active Window */
    "Aktivt vindue",
    /*   7 Window Control */
    "Vindue/kontrolelement",
    /*   8 WebBrowser */
    "Webside",
    /*   9 Color Picker */
    "Farvevælger",
    /*  10 SaveTo */
    "Output",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Udklipsholder",
    /*  13 Upload Pixhold */
    "Upload til Pixhold",
    /*  14 Printer */
    "Printer",
    /*  15 Open Folder */
    "Åbn mappe",
    /*  16 Made by Dunmerenet */
    "Udviklet af Dunmerenet",
    /*  17 Hotkey setting */
    "Angiv genvejstast",
    /*  18 Sequence #1 */
    "Løbenummer #1",
    /*  19 Sequence #2 */
    "Løbenummer #2",
    /*  20 DateTime */
    "Dato og klokkeslæt",
    /*  21 Include sound */
    "Optag lyd",
    /*  22 Logging */
    "Logføring",
    /*  23 With Clipboard */
    "Kopiér også til udklipsholderen",
    /*  24 Capture Sound */
    "Lyd ved skærmbillede",
    /*  25 None */
    "Ingen",
    /*  26 Before capture */
    "Før skærmbillede",
    /*  27 After capture */
    "Efter skærmbillede",
    /*  28 Mouse cursor */
    "Musemarkør",
    /*  29 Run on system start */
    "Kør ved systemstart",
    /*  30 Quit */
    "Afslut",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Annuller",
    /*  33 Select folder */
    "Vælg mappe",
    /*  34 OK */
    "Vælg",
    /*  35 Are you sure you want to quit? */
    "Vil du virkelig afslutte?",
    /*  36 Uploading. */
    "Uploader…",
    /*  37 Image upload failed. */
    "Billedet kunne ikke uploades.",
    /*  38 Non capable capture region. */
    "Denne type skærmbillede kan ikke bruges med den valgte gemmemulighed.",
    /*  39 Setting */
    "Indstillinger",
    /*  40 Using shortcut keys in another program. */
    "Genvejstasten bruges allerede af et andet program.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Skærmbilledfunktionen virker ikke, fordi genvejstasten ikke kunne registreres.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Et ukendt program bruger genvejstasten.\n\nVælg en anden genvejstast.",
    /*  43 Presets */
    "Forudindstillinger",
    /*  44 Add */
    "Tilføj",
    /*  45 Current size */
    "Aktuel størrelse",
    /*  46 Width */
    "Bredde",
    /*  47 Height */
    "Højde",
    /*  48 Capture failed. */
    "Skærmbilledet kunne ikke tages.",
    /*  49 \"%s\" file not found. */
    "Filen \"%s\" blev ikke fundet.",
    /*  50 Limit recording time */
    "Begræns optagelsestid",
    /*  51 Unlimited */
    "Ubegrænset",
    /*  52 30 minutes */
    "30 minutter",
    /*  53 1 hour */
    "1 time",
    /*  54 2 hours */
    "2 timer",
    /*  55 4 hours */
    "4 timer",
    /*  56 Floating */
    "Svævende vindue",
    /*  57 A program preventing clipboard usage is running. */
    "Et andet program blokerer udklipsholderen.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Gem billede",
    /*  60 Delete Floating */
    "Luk svævende vindue",
    /*  61 Delete All Floating */
    "Luk alle svævende vinduer",
    /*  62 Web page capture is not available. */
    "Skærmbilleder af websider er ikke tilgængelige.",
    /*  63 Failed to select a folder. */
    "Mappen kunne ikke vælges.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge eller Google Chrome er ikke installeret.",
    /*  65 Browser executable not found. */
    "Browserens programfil blev ikke fundet.",
    /*  66 Failed to launch the browser. */
    "Browseren kunne ikke startes.",
    /*  67 Failed to connect to the browser. */
    "Der kunne ikke oprettes forbindelse til browseren.",
    /*  68 The browser is not connected. */
    "Browseren er ikke forbundet.",
    /*  69 A capture is already in progress. */
    "Der tages allerede et skærmbillede.",
    /*  70 No page tab to capture. */
    "Der er ingen sidefane at tage et skærmbillede af.",
    /*  71 No visible tab found. */
    "Der blev ikke fundet nogen synlig fane.",
    /*  72 Capture timed out. */
    "Tidsgrænsen for skærmbilledet blev overskredet.",
    /*  73 The page is too large to capture. */
    "Siden er for stor til et skærmbillede.",
    /*  74 Screenshot data was not received. */
    "Skærmbilleddata blev ikke modtaget.",
    /*  75 Failed to process the browser response. */
    "Browserens svar kunne ikke behandles.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "libwebp.dll, som kræves for at gemme i WebP-format, mangler.",
    /*  77 Cannot load libwebp.dll. */
    "libwebp.dll kan ikke indlæses.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll er beskadiget eller en version, der ikke understøttes.",
    /*  79 The image to save is empty. */
    "Billedet, der skal gemmes, er tomt.",
    /*  80 Cannot read the image data. */
    "Billeddataene kan ikke læses.",
    /*  81 WebP encoding failed. */
    "WebP-kodningen mislykkedes.",
    /*  82 Cannot start recording. */
    "Optagelsen kan ikke startes.",
    /*  83 No text recognition language is available. */
    "Der er ikke noget tilgængeligt sprog til tekstgenkendelse.",
    /*  84 Cannot read the screen. */
    "Skærmen kan ikke læses.",
    /*  85 Copy */
    "Kopiér",
    /*  86 Delete */
    "Slet",
    /*  87 Recording */
    "Optager",
    /*  88 Recording is in progress. */
    "Der er en optagelse i gang.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Et defekt antivirusprogram eller et skadeligt program har blokeret kørsel ved systemstart.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Billedhastighed for animation",
    /*  93 Cannot continue recording. */
    "Optagelsen kan ikke fortsættes.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Der blev ikke fundet nogen H.264-koder.\n\nInstallér Media Feature Pack.",
    /*  95 Capture */
    "Skærmbillede",
    /*  96 Quality */
    "Kvalitet",
    /*  97 Text recognition language */
    "Sprog til tekstgenkendelse",
    /*  98 Set Folder */
    "Angiv mappe",
    /*  99 Settings */
    "Indstillinger",
    /* 100 General */
    "Generelt",
    /* 101 Recording */
    "Optagelse",
    /* 102 Language */
    "Sprog",
    /* 103 File name */
    "Filnavn",
    /* 104 Hotkey */
    "Genvejstast",
    /* 105 Reset */
    "Nulstil",
    /* 106 Press a key */
    "Tryk på en tast",
    /* 107 Area window color */
    "Områdevinduets farve",
};

}  // namespace zm::i18n
