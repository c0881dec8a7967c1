// Chinese (Traditional) texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_zh_Hant;
const MessageColumn kColumn_zh_Hant = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "擷取",
    /*   3 Full Screen */
    "全螢幕擷取",
    /*   4 Region */
    "區域擷取",
    /*   5 Drag */
    "拖曳擷取",
    /*   6 Active Window */
    "使用中視窗擷取",
    /*   7 Window Control */
    "視窗/控制項擷取",
    /*   8 WebBrowser */
    "網頁擷取",
    /*   9 Color Picker */
    "螢幕取色",
    /*  10 SaveTo */
    "輸出方式",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "剪貼簿",
    /*  13 Upload Pixhold */
    "上傳至 Pixhold",
    /*  14 Printer */
    "印表機",
    /*  15 Open Folder */
    "開啟資料夾",
    /*  16 Made by Dunmerenet */
    "Dunmerenet 製作",
    /*  17 Hotkey setting */
    "快速鍵設定",
    /*  18 Sequence #1 */
    "序號 #1",
    /*  19 Sequence #2 */
    "序號 #2",
    /*  20 DateTime */
    "日期時間",
    /*  21 Include sound */
    "錄製聲音",
    /*  22 Logging */
    "寫入記錄檔",
    /*  23 With Clipboard */
    "同時複製到剪貼簿",
    /*  24 Capture Sound */
    "擷取音效",
    /*  25 None */
    "無",
    /*  26 Before capture */
    "擷取前",
    /*  27 After capture */
    "擷取後",
    /*  28 Mouse cursor */
    "包含滑鼠指標",
    /*  29 Run on system start */
    "開機時自動啟動",
    /*  30 Quit */
    "結束",
    /*  31 OK */
    "確定",
    /*  32 Cancel */
    "取消",
    /*  33 Select folder */
    "選取資料夾",
    /*  34 OK */
    "選取",
    /*  35 Are you sure you want to quit? */
    "確定要結束嗎？",
    /*  36 Uploading. */
    "正在上傳…",
    /*  37 Image upload failed. */
    "影像上傳失敗。",
    /*  38 Non capable capture region. */
    "此擷取方式不支援目前的輸出方式。",
    /*  39 Setting */
    "設定",
    /*  40 Using shortcut keys in another program. */
    "快速鍵已被其他程式使用。",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "由於無法註冊快速鍵，擷取功能無法運作。",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "有不明程式正在使用快速鍵。\n\n請變更快速鍵。",
    /*  43 Presets */
    "預設集",
    /*  44 Add */
    "新增",
    /*  45 Current size */
    "目前大小",
    /*  46 Width */
    "寬度",
    /*  47 Height */
    "高度",
    /*  48 Capture failed. */
    "擷取失敗。",
    /*  49 \"%s\" file not found. */
    "找不到檔案 \"%s\"。",
    /*  50 Limit recording time */
    "最長錄製時間",
    /*  51 Unlimited */
    "無限制",
    /*  52 30 minutes */
    "30 分鐘",
    /*  53 1 hour */
    "1 小時",
    /*  54 2 hours */
    "2 小時",
    /*  55 4 hours */
    "4 小時",
    /*  56 Floating */
    "浮動視窗",
    /*  57 A program preventing clipboard usage is running. */
    "有程式正在阻止使用剪貼簿。",
    /*  58 Format */
    "格式",
    /*  59 Save Image */
    "儲存影像",
    /*  60 Delete Floating */
    "關閉浮動視窗",
    /*  61 Delete All Floating */
    "關閉所有浮動視窗",
    /*  62 Web page capture is not available. */
    "無法使用網頁擷取。",
    /*  63 Failed to select a folder. */
    "選取資料夾失敗。",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "未安裝 Microsoft Edge 或 Google Chrome。",
    /*  65 Browser executable not found. */
    "找不到瀏覽器的執行檔。",
    /*  66 Failed to launch the browser. */
    "無法啟動瀏覽器。",
    /*  67 Failed to connect to the browser. */
    "無法連線至瀏覽器。",
    /*  68 The browser is not connected. */
    "未與瀏覽器連線。",
    /*  69 A capture is already in progress. */
    "已有擷取作業正在進行中。",
    /*  70 No page tab to capture. */
    "沒有可擷取的網頁分頁。",
    /*  71 No visible tab found. */
    "找不到可見的分頁。",
    /*  72 Capture timed out. */
    "擷取逾時。",
    /*  73 The page is too large to capture. */
    "網頁過大，無法擷取。",
    /*  74 Screenshot data was not received. */
    "未收到擷取的畫面資料。",
    /*  75 Failed to process the browser response. */
    "無法處理瀏覽器的回應。",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "缺少儲存 WebP 所需的 libwebp.dll。",
    /*  77 Cannot load libwebp.dll. */
    "無法載入 libwebp.dll。",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll 已損毀或版本不受支援。",
    /*  79 The image to save is empty. */
    "要儲存的影像是空的。",
    /*  80 Cannot read the image data. */
    "無法讀取影像資料。",
    /*  81 WebP encoding failed. */
    "WebP 編碼失敗。",
    /*  82 Cannot start recording. */
    "無法開始錄製。",
    /*  83 No text recognition language is available. */
    "沒有可用的文字辨識語言。",
    /*  84 Cannot read the screen. */
    "無法讀取螢幕畫面。",
    /*  85 Copy */
    "複製",
    /*  86 Delete */
    "刪除",
    /*  87 Recording */
    "錄製中",
    /*  88 Recording is in progress. */
    "目前正在錄製。",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "有問題的防毒軟體或惡意程式封鎖了開機時自動啟動。",
    /*  90 GIF(Video) */
    "GIF(動畫)",
    /*  91 WebP(Video) */
    "WebP(動畫)",
    /*  92 Animation frame rate */
    "動畫影格速率",
    /*  93 Cannot continue recording. */
    "無法繼續錄製。",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "找不到 H.264 編碼器。\n\n請安裝媒體功能套件。",
    /*  95 Capture */
    "擷取",
    /*  96 Quality */
    "品質",
    /*  97 Text recognition language */
    "文字辨識語言",
    /*  98 Set Folder */
    "設定儲存資料夾",
    /*  99 Settings */
    "設定",
    /* 100 General */
    "一般",
    /* 101 Recording */
    "錄製",
    /* 102 Language */
    "語言",
    /* 103 File name */
    "檔案名稱",
    /* 104 Hotkey */
    "快速鍵",
    /* 105 Reset */
    "重設",
    /* 106 Press a key */
    "請按下按鍵",
    /* 107 Area window color */
    "區域框色彩",
};

}  // namespace zm::i18n
