// Japanese texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_ja;
const MessageColumn kColumn_ja = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "キャプチャ方法",
    /*   3 Full Screen */
    "全画面",
    /*   4 Region */
    "範囲",
    /*   5 Drag */
    "ドラッグで範囲選択",
    /*   6 Active Window */
    "アクティブウィンドウ",
    /*   7 Window Control */
    "ウィンドウ/コントロール",
    /*   8 WebBrowser */
    "Web ページ",
    /*   9 Color Picker */
    "カラーピッカー",
    /*  10 SaveTo */
    "出力先",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "クリップボード",
    /*  13 Upload Pixhold */
    "Pixhold にアップロード",
    /*  14 Printer */
    "プリンター",
    /*  15 Open Folder */
    "フォルダーを開く",
    /*  16 Made by Dunmerenet */
    "制作：Dunmerenet",
    /*  17 Hotkey setting */
    "ショートカットキーの設定",
    /*  18 Sequence #1 */
    "連番 #1",
    /*  19 Sequence #2 */
    "連番 #2",
    /*  20 DateTime */
    "日時",
    /*  21 Include sound */
    "音声を含める",
    /*  22 Logging */
    "ログを記録",
    /*  23 With Clipboard */
    "クリップボードにもコピー",
    /*  24 Capture Sound */
    "キャプチャ音",
    /*  25 None */
    "なし",
    /*  26 Before capture */
    "キャプチャ前",
    /*  27 After capture */
    "キャプチャ後",
    /*  28 Mouse cursor */
    "マウスカーソルを含める",
    /*  29 Run on system start */
    "Windows 起動時に実行",
    /*  30 Quit */
    "終了",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "キャンセル",
    /*  33 Select folder */
    "フォルダーの選択",
    /*  34 OK */
    "選択",
    /*  35 Are you sure you want to quit? */
    "本当に終了しますか？",
    /*  36 Uploading. */
    "アップロード中…",
    /*  37 Image upload failed. */
    "画像のアップロードに失敗しました。",
    /*  38 Non capable capture region. */
    "このキャプチャ方法は、この出力先では使用できません。",
    /*  39 Setting */
    "設定",
    /*  40 Using shortcut keys in another program. */
    "ショートカットキーは既に他のプログラムで使用されています。",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "ショートカットキーを登録できなかったため、キャプチャ機能が動作しません。",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "不明なプログラムがショートカットキーを使用しています。\n\nショートカットキーを変更してください。",
    /*  43 Presets */
    "プリセット",
    /*  44 Add */
    "追加",
    /*  45 Current size */
    "現在のサイズ",
    /*  46 Width */
    "幅",
    /*  47 Height */
    "高さ",
    /*  48 Capture failed. */
    "キャプチャに失敗しました。",
    /*  49 \"%s\" file not found. */
    "ファイル \"%s\" が見つかりません。",
    /*  50 Limit recording time */
    "最大録画時間",
    /*  51 Unlimited */
    "無制限",
    /*  52 30 minutes */
    "30 分",
    /*  53 1 hour */
    "1 時間",
    /*  54 2 hours */
    "2 時間",
    /*  55 4 hours */
    "4 時間",
    /*  56 Floating */
    "フローティングウィンドウ",
    /*  57 A program preventing clipboard usage is running. */
    "クリップボードの使用を妨げているプログラムが実行されています。",
    /*  58 Format */
    "形式",
    /*  59 Save Image */
    "画像を保存",
    /*  60 Delete Floating */
    "フローティングウィンドウを閉じる",
    /*  61 Delete All Floating */
    "すべてのフローティングウィンドウを閉じる",
    /*  62 Web page capture is not available. */
    "Web ページのキャプチャは使用できません。",
    /*  63 Failed to select a folder. */
    "フォルダーの選択に失敗しました。",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge または Google Chrome がインストールされていません。",
    /*  65 Browser executable not found. */
    "ブラウザーの実行ファイルが見つかりません。",
    /*  66 Failed to launch the browser. */
    "ブラウザーの起動に失敗しました。",
    /*  67 Failed to connect to the browser. */
    "ブラウザーへの接続に失敗しました。",
    /*  68 The browser is not connected. */
    "ブラウザーに接続されていません。",
    /*  69 A capture is already in progress. */
    "キャプチャは既に実行中です。",
    /*  70 No page tab to capture. */
    "キャプチャするページのタブがありません。",
    /*  71 No visible tab found. */
    "表示中のタブが見つかりません。",
    /*  72 Capture timed out. */
    "キャプチャがタイムアウトしました。",
    /*  73 The page is too large to capture. */
    "ページが大きすぎるため、キャプチャできません。",
    /*  74 Screenshot data was not received. */
    "キャプチャデータを受信できませんでした。",
    /*  75 Failed to process the browser response. */
    "ブラウザーからの応答を処理できませんでした。",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "WebP での保存に必要な libwebp.dll が見つかりません。",
    /*  77 Cannot load libwebp.dll. */
    "libwebp.dll を読み込めません。",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll が破損しているか、サポートされていないバージョンです。",
    /*  79 The image to save is empty. */
    "保存する画像が空です。",
    /*  80 Cannot read the image data. */
    "画像データを読み取れません。",
    /*  81 WebP encoding failed. */
    "WebP のエンコードに失敗しました。",
    /*  82 Cannot start recording. */
    "録画を開始できません。",
    /*  83 No text recognition language is available. */
    "使用できる文字認識の言語がありません。",
    /*  84 Cannot read the screen. */
    "画面を読み取れません。",
    /*  85 Copy */
    "コピー",
    /*  86 Delete */
    "削除",
    /*  87 Recording */
    "録画中",
    /*  88 Recording is in progress. */
    "現在録画中です。",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "不具合のあるウイルス対策ソフトまたは悪意のあるプログラムによって、Windows 起動時の実行がブロックされました。",
    /*  90 GIF(Video) */
    "GIF (動画)",
    /*  91 WebP(Video) */
    "WebP (動画)",
    /*  92 Animation frame rate */
    "アニメーションのフレームレート",
    /*  93 Cannot continue recording. */
    "録画を続行できません。",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "H.264 エンコーダーが見つかりません。\n\nMedia Feature Pack をインストールしてください。",
    /*  95 Capture */
    "キャプチャ",
    /*  96 Quality */
    "画質",
    /*  97 Text recognition language */
    "文字認識の言語",
    /*  98 Set Folder */
    "保存先フォルダーの設定",
    /*  99 Settings */
    "設定",
    /* 100 General */
    "全般",
    /* 101 Recording */
    "録画",
    /* 102 Language */
    "言語",
    /* 103 File name */
    "ファイル名",
    /* 104 Hotkey */
    "ショートカットキー",
    /* 105 Reset */
    "リセット",
    /* 106 Press a key */
    "キーを押す",
    /* 107 Area window color */
    "範囲枠の色",
};

}  // namespace zm::i18n
