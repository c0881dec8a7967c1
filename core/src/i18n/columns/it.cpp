// Italian texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_it;
const MessageColumn kColumn_it = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Cattura",
    /*   3 Full Screen */
    "Schermo intero",
    /*   4 Region */
    "Area",
    /*   5 Drag */
    "Disegna area",
    /*   6 Active Window */
    "Finestra attiva",
    /*   7 Window Control */
    "Finestra o controllo",
    /*   8 WebBrowser */
    "Pagina web",
    /*   9 Color Picker */
    "Selettore colore",
    /*  10 SaveTo */
    "Destinazione",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Appunti",
    /*  13 Upload Pixhold */
    "Carica su Pixhold",
    /*  14 Printer */
    "Stampante",
    /*  15 Open Folder */
    "Apri cartella",
    /*  16 Made by Dunmerenet */
    "Realizzato da Dunmerenet",
    /*  17 Hotkey setting */
    "Imposta tasto di scelta rapida",
    /*  18 Sequence #1 */
    "Sequenza #1",
    /*  19 Sequence #2 */
    "Sequenza #2",
    /*  20 DateTime */
    "Data e ora",
    /*  21 Include sound */
    "Includi audio",
    /*  22 Logging */
    "File di log",
    /*  23 With Clipboard */
    "Copia anche negli Appunti",
    /*  24 Capture Sound */
    "Suono di cattura",
    /*  25 None */
    "Nessuno",
    /*  26 Before capture */
    "Prima della cattura",
    /*  27 After capture */
    "Dopo la cattura",
    /*  28 Mouse cursor */
    "Includi puntatore del mouse",
    /*  29 Run on system start */
    "Avvia con Windows",
    /*  30 Quit */
    "Esci",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Annulla",
    /*  33 Select folder */
    "Seleziona cartella",
    /*  34 OK */
    "Seleziona",
    /*  35 Are you sure you want to quit? */
    "Sei sicuro di voler uscire?",
    /*  36 Uploading. */
    "Caricamento in corso…",
    /*  37 Image upload failed. */
    "Caricamento dell'immagine non riuscito.",
    /*  38 Non capable capture region. */
    "Questa modalità di cattura non è disponibile per questa destinazione.",
    /*  39 Setting */
    "Impostazioni",
    /*  40 Using shortcut keys in another program. */
    "Il tasto di scelta rapida è già usato da un altro programma.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "La funzione di cattura non è attiva perché non è stato possibile impostare il tasto di scelta rapida.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Un programma sconosciuto sta usando il tasto di scelta rapida.\n\nScegli un altro tasto di scelta rapida.",
    /*  43 Presets */
    "Preimpostazioni",
    /*  44 Add */
    "Aggiungi",
    /*  45 Current size */
    "Dimensioni attuali",
    /*  46 Width */
    "Larghezza",
    /*  47 Height */
    "Altezza",
    /*  48 Capture failed. */
    "Cattura non riuscita.",
    /*  49 \"%s\" file not found. */
    "\"%s\": file non trovato.",
    /*  50 Limit recording time */
    "Durata massima della registrazione",
    /*  51 Unlimited */
    "Nessun limite",
    /*  52 30 minutes */
    "30 minuti",
    /*  53 1 hour */
    "1 ora",
    /*  54 2 hours */
    "2 ore",
    /*  55 4 hours */
    "4 ore",
    /*  56 Floating */
    "Finestra mobile",
    /*  57 A program preventing clipboard usage is running. */
    "Un altro programma sta bloccando l'accesso agli Appunti.",
    /*  58 Format */
    "Formato",
    /*  59 Save Image */
    "Salva immagine",
    /*  60 Delete Floating */
    "Chiudi finestra mobile",
    /*  61 Delete All Floating */
    "Chiudi tutte le finestre mobili",
    /*  62 Web page capture is not available. */
    "La cattura di pagine web non è disponibile.",
    /*  63 Failed to select a folder. */
    "Impossibile selezionare la cartella.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Non è installato né Microsoft Edge né Google Chrome.",
    /*  65 Browser executable not found. */
    "Impossibile trovare il file eseguibile del browser.",
    /*  66 Failed to launch the browser. */
    "Impossibile avviare il browser.",
    /*  67 Failed to connect to the browser. */
    "Impossibile connettersi al browser.",
    /*  68 The browser is not connected. */
    "Il browser non è connesso.",
    /*  69 A capture is already in progress. */
    "È già in corso una cattura.",
    /*  70 No page tab to capture. */
    "Nessuna scheda con una pagina da catturare.",
    /*  71 No visible tab found. */
    "Nessuna scheda visibile trovata.",
    /*  72 Capture timed out. */
    "Tempo scaduto durante la cattura.",
    /*  73 The page is too large to capture. */
    "La pagina è troppo grande per essere catturata.",
    /*  74 Screenshot data was not received. */
    "I dati della cattura non sono stati ricevuti.",
    /*  75 Failed to process the browser response. */
    "Impossibile elaborare la risposta del browser.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Manca libwebp.dll, necessario per salvare in formato WebP.",
    /*  77 Cannot load libwebp.dll. */
    "Impossibile caricare libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "Il file libwebp.dll è danneggiato o la sua versione non è supportata.",
    /*  79 The image to save is empty. */
    "L'immagine da salvare è vuota.",
    /*  80 Cannot read the image data. */
    "Impossibile leggere i dati dell'immagine.",
    /*  81 WebP encoding failed. */
    "Codifica WebP non riuscita.",
    /*  82 Cannot start recording. */
    "Impossibile avviare la registrazione.",
    /*  83 No text recognition language is available. */
    "Nessuna lingua disponibile per il riconoscimento del testo.",
    /*  84 Cannot read the screen. */
    "Impossibile leggere lo schermo.",
    /*  85 Copy */
    "Copia",
    /*  86 Delete */
    "Elimina",
    /*  87 Recording */
    "Registrazione in corso",
    /*  88 Recording is in progress. */
    "È in corso una registrazione.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Un antivirus difettoso o un programma dannoso ha bloccato l'avvio automatico con Windows.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Frequenza fotogrammi dell'animazione",
    /*  93 Cannot continue recording. */
    "Impossibile continuare la registrazione.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Nessun codificatore H.264 trovato.\n\nInstalla il Media Feature Pack.",
    /*  95 Capture */
    "Cattura",
    /*  96 Quality */
    "Qualità",
    /*  97 Text recognition language */
    "Lingua per il riconoscimento del testo",
    /*  98 Set Folder */
    "Scegli cartella",
    /*  99 Settings */
    "Impostazioni",
    /* 100 General */
    "Generale",
    /* 101 Recording */
    "Registrazione",
    /* 102 Language */
    "Lingua",
    /* 103 File name */
    "Nome file",
    /* 104 Hotkey */
    "Tasto di scelta rapida",
    /* 105 Reset */
    "Ripristina",
    /* 106 Press a key */
    "Premi un tasto",
    /* 107 Area window color */
    "Colore della cornice dell'area",
};

}  // namespace zm::i18n
