// Norwegian (Bokmål) texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_nb;
const MessageColumn kColumn_nb = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Skjermbilde",
    /*   3 Full Screen */
    "Fullskjerm",
    /*   4 Region */
    "Område",
    /*   5 Drag */
    "Merk område",
    /*   6 Active Window */
    "Aktivt vindu",
    /*   7 Window Control */
    "Vindu/kontroll",
    /*   8 WebBrowser */
    "Nettside",
    /*   9 Color Picker */
    "Fargevelger",
    /*  10 SaveTo */
    "Utdata",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Utklippstavle",
    /*  13 Upload Pixhold */
    "Last opp til Pixhold",
    /*  14 Printer */
    "Skriver",
    /*  15 Open Folder */
    "Åpne mappe",
    /*  16 Made by Dunmerenet */
    "Utviklet av Dunmerenet",
    /*  17 Hotkey setting */
    "Angi hurtigtast",
    /*  18 Sequence #1 */
    "Løpenummer #1",
    /*  19 Sequence #2 */
    "Løpenummer #2",
    /*  20 DateTime */
    "Dato og klokkeslett",
    /*  21 Include sound */
    "Ta opp lyd",
    /*  22 Logging */
    "Logging",
    /*  23 With Clipboard */
    "Kopier også til utklippstavlen",
    /*  24 Capture Sound */
    "Lyd ved skjermbilde",
    /*  25 None */
    "Ingen",
    /*  26 Before capture */
    "Før skjermbilde",
    /*  27 After capture */
    "Etter skjermbilde",
    /*  28 Mouse cursor */
    "Musepeker",
    /*  29 Run on system start */
    "Kjør ved systemoppstart",
    /*  30 Quit */
    "Avslutt",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Avbryt",
    /*  33 Select folder */
    "Velg mappe",
    /*  34 OK */
    "Velg",
    /*  35 Are you sure you want to quit? */
    "Er du sikker på at du vil avslutte?",
    /*  36 Uploading. */
    "Laster opp…",
    /*  37 Image upload failed. */
    "Kunne ikke laste opp bildet.",
    /*  38 Non capable capture region. */
    "Denne typen skjermbilde kan ikke brukes med det valgte lagringsalternativet.",
    /*  39 Setting */
    "Innstillinger",
    /*  40 Using shortcut keys in another program. */
    "Hurtigtasten brukes allerede av et annet program.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Skjermbildefunksjonen virker ikke fordi hurtigtasten ikke kunne registreres.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Et ukjent program bruker hurtigtasten.\n\nVelg en annen hurtigtast.",
    /*  43 Presets */
    "Forhåndsinnstillinger",
    /*  44 Add */
    "Legg til",
    /*  45 Current size */
    "Gjeldende størrelse",
    /*  46 Width */
    "Bredde",
    /*  47 Height */
    "Høyde",
    /*  48 Capture failed. */
    "Kunne ikke ta skjermbilde.",
    /*  49 \"%s\" file not found. */
    "Filen \"%s\" ble ikke funnet.",
    /*  50 Limit recording time */
    "Begrens opptakstid",
    /*  51 Unlimited */
    "Ubegrenset",
    /*  52 30 minutes */
    "30 minutter",
    /*  53 1 hour */
    "1 time",
    /*  54 2 hours */
    "2 timer",
    /*  55 4 hours */
    "4 timer",
    /*  56 Floating */
    "Flytende vindu",
    /*  57 A program preventing clipboard usage is running. */
    "Et annet program blokkerer utklippstavlen.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Lagre bilde",
    /*  60 Delete Floating */
    "Lukk flytende vindu",
    /*  61 Delete All Floating */
    "Lukk alle flytende vinduer",
    /*  62 Web page capture is not available. */
    "Skjermbilde av nettsider er ikke tilgjengelig.",
    /*  63 Failed to select a folder. */
    "Kunne ikke velge mappe.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge eller Google Chrome er ikke installert.",
    /*  65 Browser executable not found. */
    "Fant ikke nettleserens kjørbare fil.",
    /*  66 Failed to launch the browser. */
    "Kunne ikke starte nettleseren.",
    /*  67 Failed to connect to the browser. */
    "Kunne ikke koble til nettleseren.",
    /*  68 The browser is not connected. */
    "Nettleseren er ikke tilkoblet.",
    /*  69 A capture is already in progress. */
    "Et skjermbilde tas allerede.",
    /*  70 No page tab to capture. */
    "Det finnes ingen sidefane å ta skjermbilde av.",
    /*  71 No visible tab found. */
    "Fant ingen synlig fane.",
    /*  72 Capture timed out. */
    "Det oppstod et tidsavbrudd da skjermbildet skulle tas.",
    /*  73 The page is too large to capture. */
    "Siden er for stor til å ta skjermbilde av.",
    /*  74 Screenshot data was not received. */
    "Skjermbildedataene ble ikke mottatt.",
    /*  75 Failed to process the browser response. */
    "Kunne ikke behandle svaret fra nettleseren.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "libwebp.dll, som kreves for å lagre i WebP-format, mangler.",
    /*  77 Cannot load libwebp.dll. */
    "Kan ikke laste inn libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll er skadet eller en versjon som ikke støttes.",
    /*  79 The image to save is empty. */
    "Bildet som skal lagres, er tomt.",
    /*  80 Cannot read the image data. */
    "Kan ikke lese bildedataene.",
    /*  81 WebP encoding failed. */
    "WebP-kodingen mislyktes.",
    /*  82 Cannot start recording. */
    "Kan ikke starte opptaket.",
    /*  83 No text recognition language is available. */
    "Ingen språk for tekstgjenkjenning er tilgjengelig.",
    /*  84 Cannot read the screen. */
    "Kan ikke lese skjermen.",
    /*  85 Copy */
    "Kopier",
    /*  86 Delete */
    "Slett",
    /*  87 Recording */
    "Tar opp",
    /*  88 Recording is in progress. */
    "Et opptak pågår.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Et defekt antivirusprogram eller et skadelig program har blokkert kjøring ved systemoppstart.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Bildefrekvens for animasjon",
    /*  93 Cannot continue recording. */
    "Kan ikke fortsette opptaket.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Fant ingen H.264-koder.\n\nInstaller Media Feature Pack.",
    /*  95 Capture */
    "Skjermbilde",
    /*  96 Quality */
    "Kvalitet",
    /*  97 Text recognition language */
    "Språk for tekstgjenkjenning",
    /*  98 Set Folder */
    "Angi mappe",
    /*  99 Settings */
    "Innstillinger",
    /* 100 General */
    "Generelt",
    /* 101 Recording */
    "Opptak",
    /* 102 Language */
    "Språk",
    /* 103 File name */
    "Filnavn",
    /* 104 Hotkey */
    "Hurtigtast",
    /* 105 Reset */
    "Tilbakestill",
    /* 106 Press a key */
    "Trykk en tast",
    /* 107 Area window color */
    "Farge på områdevinduet",
};

}  // namespace zm::i18n
