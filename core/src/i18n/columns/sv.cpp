// Swedish texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_sv;
const MessageColumn kColumn_sv = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Skärmbild",
    /*   3 Full Screen */
    "Helskärm",
    /*   4 Region */
    "Område",
    /*   5 Drag */
    "Markera område",
    /*   6 Active Window */
    "Aktivt fönster",
    /*   7 Window Control */
    "Fönster/kontroll",
    /*   8 WebBrowser */
    "Webbsida",
    /*   9 Color Picker */
    "Färgväljare",
    /*  10 SaveTo */
    "Utdata",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Urklipp",
    /*  13 Upload Pixhold */
    "Ladda upp till Pixhold",
    /*  14 Printer */
    "Skrivare",
    /*  15 Open Folder */
    "Öppna mapp",
    /*  16 Made by Dunmerenet */
    "Utvecklad av Dunmerenet",
    /*  17 Hotkey setting */
    "Ange kortkommando",
    /*  18 Sequence #1 */
    "Löpnummer #1",
    /*  19 Sequence #2 */
    "Löpnummer #2",
    /*  20 DateTime */
    "Datum och tid",
    /*  21 Include sound */
    "Spela in ljud",
    /*  22 Logging */
    "Loggning",
    /*  23 With Clipboard */
    "Kopiera även till Urklipp",
    /*  24 Capture Sound */
    "Ljud vid skärmbild",
    /*  25 None */
    "Inget",
    /*  26 Before capture */
    "Före skärmbild",
    /*  27 After capture */
    "Efter skärmbild",
    /*  28 Mouse cursor */
    "Muspekare",
    /*  29 Run on system start */
    "Kör vid systemstart",
    /*  30 Quit */
    "Avsluta",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Avbryt",
    /*  33 Select folder */
    "Välj mapp",
    /*  34 OK */
    "Välj",
    /*  35 Are you sure you want to quit? */
    "Vill du verkligen avsluta?",
    /*  36 Uploading. */
    "Laddar upp…",
    /*  37 Image upload failed. */
    "Det gick inte att ladda upp bilden.",
    /*  38 Non capable capture region. */
    "Det här skärmbildsläget kan inte användas med det valda sparalternativet.",
    /*  39 Setting */
    "Inställningar",
    /*  40 Using shortcut keys in another program. */
    "Kortkommandot används redan av ett annat program.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Skärmbildsfunktionen fungerar inte eftersom kortkommandot inte kunde registreras.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Ett okänt program använder kortkommandot.\n\nVälj ett annat kortkommando.",
    /*  43 Presets */
    "Förinställningar",
    /*  44 Add */
    "Lägg till",
    /*  45 Current size */
    "Aktuell storlek",
    /*  46 Width */
    "Bredd",
    /*  47 Height */
    "Höjd",
    /*  48 Capture failed. */
    "Det gick inte att ta skärmbilden.",
    /*  49 \"%s\" file not found. */
    "Filen \"%s\" hittades inte.",
    /*  50 Limit recording time */
    "Begränsa inspelningstid",
    /*  51 Unlimited */
    "Obegränsad",
    /*  52 30 minutes */
    "30 minuter",
    /*  53 1 hour */
    "1 timme",
    /*  54 2 hours */
    "2 timmar",
    /*  55 4 hours */
    "4 timmar",
    /*  56 Floating */
    "Flytande fönster",
    /*  57 A program preventing clipboard usage is running. */
    "Ett annat program blockerar Urklipp.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Spara bild",
    /*  60 Delete Floating */
    "Stäng flytande fönster",
    /*  61 Delete All Floating */
    "Stäng alla flytande fönster",
    /*  62 Web page capture is not available. */
    "Skärmbild av webbsidor är inte tillgänglig.",
    /*  63 Failed to select a folder. */
    "Det gick inte att välja en mapp.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge eller Google Chrome är inte installerat.",
    /*  65 Browser executable not found. */
    "Webbläsarens körbara fil hittades inte.",
    /*  66 Failed to launch the browser. */
    "Det gick inte att starta webbläsaren.",
    /*  67 Failed to connect to the browser. */
    "Det gick inte att ansluta till webbläsaren.",
    /*  68 The browser is not connected. */
    "Webbläsaren är inte ansluten.",
    /*  69 A capture is already in progress. */
    "En skärmbild håller redan på att tas.",
    /*  70 No page tab to capture. */
    "Det finns ingen sidflik att ta en skärmbild av.",
    /*  71 No visible tab found. */
    "Ingen synlig flik hittades.",
    /*  72 Capture timed out. */
    "Tidsgränsen för skärmbilden överskreds.",
    /*  73 The page is too large to capture. */
    "Sidan är för stor för att ta en skärmbild av.",
    /*  74 Screenshot data was not received. */
    "Inga skärmbildsdata togs emot.",
    /*  75 Failed to process the browser response. */
    "Det gick inte att bearbeta svaret från webbläsaren.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "libwebp.dll, som krävs för att spara i WebP-format, saknas.",
    /*  77 Cannot load libwebp.dll. */
    "Det går inte att läsa in libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll är skadad eller har en version som inte stöds.",
    /*  79 The image to save is empty. */
    "Bilden som ska sparas är tom.",
    /*  80 Cannot read the image data. */
    "Det går inte att läsa bilddata.",
    /*  81 WebP encoding failed. */
    "WebP-kodningen misslyckades.",
    /*  82 Cannot start recording. */
    "Det går inte att starta inspelningen.",
    /*  83 No text recognition language is available. */
    "Det finns inget tillgängligt språk för textigenkänning.",
    /*  84 Cannot read the screen. */
    "Det går inte att läsa skärmen.",
    /*  85 Copy */
    "Kopiera",
    /*  86 Delete */
    "Ta bort",
    /*  87 Recording */
    "Spelar in",
    /*  88 Recording is in progress. */
    "En inspelning pågår.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Ett felaktigt antivirusprogram eller ett skadligt program har blockerat körning vid systemstart.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Bildfrekvens för animering",
    /*  93 Cannot continue recording. */
    "Det går inte att fortsätta inspelningen.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Ingen H.264-kodare hittades.\n\nInstallera Media Feature Pack.",
    /*  95 Capture */
    "Skärmbild",
    /*  96 Quality */
    "Kvalitet",
    /*  97 Text recognition language */
    "Språk för textigenkänning",
    /*  98 Set Folder */
    "Ange mapp",
    /*  99 Settings */
    "Inställningar",
    /* 100 General */
    "Allmänt",
    /* 101 Recording */
    "Inspelning",
    /* 102 Language */
    "Språk",
    /* 103 File name */
    "Filnamn",
    /* 104 Hotkey */
    "Kortkommando",
    /* 105 Reset */
    "Återställ",
    /* 106 Press a key */
    "Tryck på en tangent",
    /* 107 Area window color */
    "Färg på områdesfönstret",
};

}  // namespace zm::i18n
