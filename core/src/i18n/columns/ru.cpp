// Russian texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_ru;
const MessageColumn kColumn_ru = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Режим захвата",
    /*   3 Full Screen */
    "Весь экран",
    /*   4 Region */
    "Область",
    /*   5 Drag */
    "Выделение мышью",
    /*   6 Active Window */
    "Активное окно",
    /*   7 Window Control */
    "Окно или элемент управления",
    /*   8 WebBrowser */
    "Веб-страница",
    /*   9 Color Picker */
    "Выбор цвета",
    /*  10 SaveTo */
    "Способ вывода",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Буфер обмена",
    /*  13 Upload Pixhold */
    "Загрузить на Pixhold",
    /*  14 Printer */
    "Принтер",
    /*  15 Open Folder */
    "Открыть папку",
    /*  16 Made by Dunmerenet */
    "Разработчик: Dunmerenet",
    /*  17 Hotkey setting */
    "Настройка горячей клавиши",
    /*  18 Sequence #1 */
    "Нумерация #1",
    /*  19 Sequence #2 */
    "Нумерация #2",
    /*  20 DateTime */
    "Дата и время",
    /*  21 Include sound */
    "Записывать звук",
    /*  22 Logging */
    "Вести журнал",
    /*  23 With Clipboard */
    "Дублировать в буфер обмена",
    /*  24 Capture Sound */
    "Звук захвата",
    /*  25 None */
    "Нет",
    /*  26 Before capture */
    "Перед захватом",
    /*  27 After capture */
    "После захвата",
    /*  28 Mouse cursor */
    "Указатель мыши",
    /*  29 Run on system start */
    "Запускать вместе с Windows",
    /*  30 Quit */
    "Выход",
    /*  31 OK */
    "ОК",
    /*  32 Cancel */
    "Отмена",
    /*  33 Select folder */
    "Выбор папки",
    /*  34 OK */
    "Выбрать",
    /*  35 Are you sure you want to quit? */
    "Вы уверены, что хотите выйти из программы?",
    /*  36 Uploading. */
    "Отправка на Pixhold…",
    /*  37 Image upload failed. */
    "Не удалось загрузить изображение.",
    /*  38 Non capable capture region. */
    "Этот режим захвата нельзя использовать с выбранным способом сохранения.",
    /*  39 Setting */
    "Параметры",
    /*  40 Using shortcut keys in another program. */
    "Горячая клавиша уже используется другой программой.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Функция захвата не работает, так как не удалось назначить горячую клавишу.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Горячую клавишу использует неизвестная программа.\n\nВыберите другую горячую клавишу.",
    /*  43 Presets */
    "Предустановки",
    /*  44 Add */
    "Добавить",
    /*  45 Current size */
    "Текущий размер",
    /*  46 Width */
    "Ширина",
    /*  47 Height */
    "Высота",
    /*  48 Capture failed. */
    "Не удалось выполнить захват.",
    /*  49 \"%s\" file not found. */
    "Файл \"%s\" не найден.",
    /*  50 Limit recording time */
    "Максимальная длительность записи",
    /*  51 Unlimited */
    "Без ограничений",
    /*  52 30 minutes */
    "30 минут",
    /*  53 1 hour */
    "1 час",
    /*  54 2 hours */
    "2 часа",
    /*  55 4 hours */
    "4 часа",
    /*  56 Floating */
    "Плавающее окно",
    /*  57 A program preventing clipboard usage is running. */
    "Запущена программа, которая блокирует буфер обмена.",
    /*  58 Format */
    "Формат",
    /*  59 Save Image */
    "Сохранить изображение",
    /*  60 Delete Floating */
    "Закрыть плавающее окно",
    /*  61 Delete All Floating */
    "Закрыть все плавающие окна",
    /*  62 Web page capture is not available. */
    "Захват веб-страниц недоступен.",
    /*  63 Failed to select a folder. */
    "Не удалось выбрать папку.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Не установлен ни Microsoft Edge, ни Google Chrome.",
    /*  65 Browser executable not found. */
    "Не найден исполняемый файл браузера.",
    /*  66 Failed to launch the browser. */
    "Не удалось запустить браузер.",
    /*  67 Failed to connect to the browser. */
    "Не удалось подключиться к браузеру.",
    /*  68 The browser is not connected. */
    "Нет подключения к браузеру.",
    /*  69 A capture is already in progress. */
    "Захват уже выполняется.",
    /*  70 No page tab to capture. */
    "Нет вкладки со страницей для захвата.",
    /*  71 No visible tab found. */
    "Не найдено ни одной видимой вкладки.",
    /*  72 Capture timed out. */
    "Истекло время ожидания захвата.",
    /*  73 The page is too large to capture. */
    "Страница слишком большая для захвата.",
    /*  74 Screenshot data was not received. */
    "Не получено изображение страницы.",
    /*  75 Failed to process the browser response. */
    "Не удалось обработать ответ браузера.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Отсутствует библиотека libwebp.dll, необходимая для сохранения в формате WebP.",
    /*  77 Cannot load libwebp.dll. */
    "Не удаётся загрузить библиотеку libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "Библиотека libwebp.dll повреждена или имеет неподдерживаемую версию.",
    /*  79 The image to save is empty. */
    "Сохраняемое изображение пустое.",
    /*  80 Cannot read the image data. */
    "Не удаётся прочитать данные изображения.",
    /*  81 WebP encoding failed. */
    "Ошибка кодирования WebP.",
    /*  82 Cannot start recording. */
    "Не удаётся начать запись.",
    /*  83 No text recognition language is available. */
    "Нет доступных языков распознавания текста.",
    /*  84 Cannot read the screen. */
    "Не удаётся считать содержимое экрана.",
    /*  85 Copy */
    "Копировать",
    /*  86 Delete */
    "Удалить",
    /*  87 Recording */
    "Идёт запись",
    /*  88 Recording is in progress. */
    "Сейчас идёт запись.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Запуск вместе с Windows заблокирован неисправным антивирусом или вредоносной программой.",
    /*  90 GIF(Video) */
    "GIF (видео)",
    /*  91 WebP(Video) */
    "WebP (видео)",
    /*  92 Animation frame rate */
    "Частота кадров анимации",
    /*  93 Cannot continue recording. */
    "Не удаётся продолжить запись.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Не найден кодировщик H.264.\n\nУстановите Media Feature Pack.",
    /*  95 Capture */
    "Захват",
    /*  96 Quality */
    "Качество",
    /*  97 Text recognition language */
    "Язык распознавания текста",
    /*  98 Set Folder */
    "Указать папку",
    /*  99 Settings */
    "Параметры",
    /* 100 General */
    "Общие",
    /* 101 Recording */
    "Запись",
    /* 102 Language */
    "Язык",
    /* 103 File name */
    "Имя файла",
    /* 104 Hotkey */
    "Горячая клавиша",
    /* 105 Reset */
    "Сбросить",
    /* 106 Press a key */
    "Нажмите клавишу",
    /* 107 Area window color */
    "Цвет рамки области",
};

}  // namespace zm::i18n
