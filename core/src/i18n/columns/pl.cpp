// Polish texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_pl;
const MessageColumn kColumn_pl = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Przechwytywanie",
    /*   3 Full Screen */
    "Cały ekran",
    /*   4 Region */
    "Obszar",
    /*   5 Drag */
    "Zaznaczenie myszą",
    /*   6 Active Window */
    "Aktywne okno",
    /*   7 Window Control */
    "Okno lub kontrolka",
    /*   8 WebBrowser */
    "Strona internetowa",
    /*   9 Color Picker */
    "Próbnik kolorów",
    /*  10 SaveTo */
    "Miejsce docelowe",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Schowek",
    /*  13 Upload Pixhold */
    "Prześlij do Pixhold",
    /*  14 Printer */
    "Drukarka",
    /*  15 Open Folder */
    "Otwórz folder",
    /*  16 Made by Dunmerenet */
    "Twórca: Dunmerenet",
    /*  17 Hotkey setting */
    "Ustaw skrót klawiaturowy",
    /*  18 Sequence #1 */
    "Numeracja #1",
    /*  19 Sequence #2 */
    "Numeracja #2",
    /*  20 DateTime */
    "Data i godzina",
    /*  21 Include sound */
    "Nagrywaj dźwięk",
    /*  22 Logging */
    "Zapisuj dziennik",
    /*  23 With Clipboard */
    "Kopiuj też do schowka",
    /*  24 Capture Sound */
    "Dźwięk przechwytywania",
    /*  25 None */
    "Brak",
    /*  26 Before capture */
    "Przed przechwyceniem",
    /*  27 After capture */
    "Po przechwyceniu",
    /*  28 Mouse cursor */
    "Wskaźnik myszy",
    /*  29 Run on system start */
    "Uruchamiaj przy starcie systemu",
    /*  30 Quit */
    "Zakończ",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Anuluj",
    /*  33 Select folder */
    "Wybierz folder",
    /*  34 OK */
    "Wybierz",
    /*  35 Are you sure you want to quit? */
    "Czy na pewno chcesz zakończyć?",
    /*  36 Uploading. */
    "Przesyłanie…",
    /*  37 Image upload failed. */
    "Nie udało się przesłać obrazu.",
    /*  38 Non capable capture region. */
    "Tego trybu przechwytywania nie można użyć z wybranym miejscem zapisu.",
    /*  39 Setting */
    "Ustawienia",
    /*  40 Using shortcut keys in another program. */
    "Skrót klawiaturowy jest już używany przez inny program.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Funkcja przechwytywania nie działa, ponieważ nie udało się zarejestrować skrótu klawiaturowego.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Nieznany program używa skrótu klawiaturowego.\n\nZmień skrót klawiaturowy.",
    /*  43 Presets */
    "Ustawienia wstępne",
    /*  44 Add */
    "Dodaj",
    /*  45 Current size */
    "Bieżący rozmiar",
    /*  46 Width */
    "Szerokość",
    /*  47 Height */
    "Wysokość",
    /*  48 Capture failed. */
    "Przechwytywanie nie powiodło się.",
    /*  49 \"%s\" file not found. */
    "Nie znaleziono pliku \"%s\".",
    /*  50 Limit recording time */
    "Limit czasu nagrywania",
    /*  51 Unlimited */
    "Bez limitu",
    /*  52 30 minutes */
    "30 minut",
    /*  53 1 hour */
    "1 godzina",
    /*  54 2 hours */
    "2 godziny",
    /*  55 4 hours */
    "4 godziny",
    /*  56 Floating */
    "Okno pływające",
    /*  57 A program preventing clipboard usage is running. */
    "Działa program, który blokuje dostęp do schowka.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Zapisz obraz",
    /*  60 Delete Floating */
    "Zamknij okno pływające",
    /*  61 Delete All Floating */
    "Zamknij wszystkie okna pływające",
    /*  62 Web page capture is not available. */
    "Przechwytywanie stron internetowych jest niedostępne.",
    /*  63 Failed to select a folder. */
    "Nie udało się wybrać folderu.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Nie zainstalowano przeglądarki Microsoft Edge ani Google Chrome.",
    /*  65 Browser executable not found. */
    "Nie znaleziono pliku wykonywalnego przeglądarki.",
    /*  66 Failed to launch the browser. */
    "Nie udało się uruchomić przeglądarki.",
    /*  67 Failed to connect to the browser. */
    "Nie udało się połączyć z przeglądarką.",
    /*  68 The browser is not connected. */
    "Brak połączenia z przeglądarką.",
    /*  69 A capture is already in progress. */
    "Przechwytywanie jest już w toku.",
    /*  70 No page tab to capture. */
    "Brak karty ze stroną do przechwycenia.",
    /*  71 No visible tab found. */
    "Nie znaleziono widocznej karty.",
    /*  72 Capture timed out. */
    "Upłynął limit czasu przechwytywania.",
    /*  73 The page is too large to capture. */
    "Strona jest zbyt duża, aby ją przechwycić.",
    /*  74 Screenshot data was not received. */
    "Nie otrzymano obrazu strony.",
    /*  75 Failed to process the browser response. */
    "Nie udało się przetworzyć odpowiedzi przeglądarki.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Brak biblioteki libwebp.dll wymaganej do zapisu w formacie WebP.",
    /*  77 Cannot load libwebp.dll. */
    "Nie można załadować biblioteki libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "Biblioteka libwebp.dll jest uszkodzona lub ma nieobsługiwaną wersję.",
    /*  79 The image to save is empty. */
    "Obraz do zapisania jest pusty.",
    /*  80 Cannot read the image data. */
    "Nie można odczytać danych obrazu.",
    /*  81 WebP encoding failed. */
    "Kodowanie WebP nie powiodło się.",
    /*  82 Cannot start recording. */
    "Nie można rozpocząć nagrywania.",
    /*  83 No text recognition language is available. */
    "Brak dostępnego języka rozpoznawania tekstu.",
    /*  84 Cannot read the screen. */
    "Nie można odczytać zawartości ekranu.",
    /*  85 Copy */
    "Kopiuj",
    /*  86 Delete */
    "Usuń",
    /*  87 Recording */
    "Nagrywanie",
    /*  88 Recording is in progress. */
    "Trwa nagrywanie.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Uruchamianie przy starcie systemu zostało zablokowane przez wadliwy program antywirusowy lub złośliwe oprogramowanie.",
    /*  90 GIF(Video) */
    "GIF (wideo)",
    /*  91 WebP(Video) */
    "WebP (wideo)",
    /*  92 Animation frame rate */
    "Szybkość klatek animacji",
    /*  93 Cannot continue recording. */
    "Nie można kontynuować nagrywania.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Nie znaleziono kodera H.264.\n\nZainstaluj pakiet Media Feature Pack.",
    /*  95 Capture */
    "Zrzut ekranu",
    /*  96 Quality */
    "Jakość",
    /*  97 Text recognition language */
    "Język rozpoznawania tekstu",
    /*  98 Set Folder */
    "Ustaw folder",
    /*  99 Settings */
    "Ustawienia",
    /* 100 General */
    "Ogólne",
    /* 101 Recording */
    "Nagrywanie",
    /* 102 Language */
    "Język",
    /* 103 File name */
    "Nazwa pliku",
    /* 104 Hotkey */
    "Skrót klawiaturowy",
    /* 105 Reset */
    "Resetuj",
    /* 106 Press a key */
    "Naciśnij klawisz",
    /* 107 Area window color */
    "Kolor ramki obszaru",
};

}  // namespace zm::i18n
