// Chinese (Simplified) texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_zh_Hans;
const MessageColumn kColumn_zh_Hans = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "截图方式",
    /*   3 Full Screen */
    "全屏截图",
    /*   4 Region */
    "区域截图",
    /*   5 Drag */
    "拖动截图",
    /*   6 Active Window */
    "活动窗口截图",
    /*   7 Window Control */
    "窗口/控件截图",
    /*   8 WebBrowser */
    "网页截图",
    /*   9 Color Picker */
    "屏幕取色",
    /*  10 SaveTo */
    "输出方式",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "剪贴板",
    /*  13 Upload Pixhold */
    "上传到 Pixhold",
    /*  14 Printer */
    "打印机",
    /*  15 Open Folder */
    "打开文件夹",
    /*  16 Made by Dunmerenet */
    "Dunmerenet 出品",
    /*  17 Hotkey setting */
    "快捷键设置",
    /*  18 Sequence #1 */
    "序号 #1",
    /*  19 Sequence #2 */
    "序号 #2",
    /*  20 DateTime */
    "日期时间",
    /*  21 Include sound */
    "录制声音",
    /*  22 Logging */
    "记录日志",
    /*  23 With Clipboard */
    "同时复制到剪贴板",
    /*  24 Capture Sound */
    "截图音效",
    /*  25 None */
    "无",
    /*  26 Before capture */
    "截图前",
    /*  27 After capture */
    "截图后",
    /*  28 Mouse cursor */
    "包含鼠标指针",
    /*  29 Run on system start */
    "开机自动启动",
    /*  30 Quit */
    "退出",
    /*  31 OK */
    "确定",
    /*  32 Cancel */
    "取消",
    /*  33 Select folder */
    "选择文件夹",
    /*  34 OK */
    "选择",
    /*  35 Are you sure you want to quit? */
    "您确定要退出吗？",
    /*  36 Uploading. */
    "正在上传…",
    /*  37 Image upload failed. */
    "图片上传失败。",
    /*  38 Non capable capture region. */
    "此截图方式不支持当前的输出方式。",
    /*  39 Setting */
    "设置",
    /*  40 Using shortcut keys in another program. */
    "快捷键已被其他程序占用。",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "由于无法注册快捷键，截图功能无法使用。",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "某个未知程序正在占用快捷键。\n\n请更改快捷键。",
    /*  43 Presets */
    "预设",
    /*  44 Add */
    "添加",
    /*  45 Current size */
    "当前尺寸",
    /*  46 Width */
    "宽度",
    /*  47 Height */
    "高度",
    /*  48 Capture failed. */
    "截图失败。",
    /*  49 \"%s\" file not found. */
    "找不到文件 \"%s\"。",
    /*  50 Limit recording time */
    "最长录制时间",
    /*  51 Unlimited */
    "无限制",
    /*  52 30 minutes */
    "30 分钟",
    /*  53 1 hour */
    "1 小时",
    /*  54 2 hours */
    "2 小时",
    /*  55 4 hours */
    "4 小时",
    /*  56 Floating */
    "悬浮窗",
    /*  57 A program preventing clipboard usage is running. */
    "有程序正在阻止使用剪贴板。",
    /*  58 Format */
    "格式",
    /*  59 Save Image */
    "保存图片",
    /*  60 Delete Floating */
    "关闭悬浮窗",
    /*  61 Delete All Floating */
    "关闭所有悬浮窗",
    /*  62 Web page capture is not available. */
    "网页截图不可用。",
    /*  63 Failed to select a folder. */
    "选择文件夹失败。",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "未安装 Microsoft Edge 或 Google Chrome。",
    /*  65 Browser executable not found. */
    "找不到浏览器的可执行文件。",
    /*  66 Failed to launch the browser. */
    "无法启动浏览器。",
    /*  67 Failed to connect to the browser. */
    "无法连接到浏览器。",
    /*  68 The browser is not connected. */
    "浏览器未连接。",
    /*  69 A capture is already in progress. */
    "已有截图正在进行中。",
    /*  70 No page tab to capture. */
    "没有可截图的网页标签页。",
    /*  71 No visible tab found. */
    "找不到可见的标签页。",
    /*  72 Capture timed out. */
    "截图超时。",
    /*  73 The page is too large to capture. */
    "页面过大，无法截图。",
    /*  74 Screenshot data was not received. */
    "未收到截图数据。",
    /*  75 Failed to process the browser response. */
    "无法处理浏览器的响应。",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "缺少保存 WebP 所需的 libwebp.dll。",
    /*  77 Cannot load libwebp.dll. */
    "无法加载 libwebp.dll。",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll 已损坏或版本不受支持。",
    /*  79 The image to save is empty. */
    "要保存的图片为空。",
    /*  80 Cannot read the image data. */
    "无法读取图片数据。",
    /*  81 WebP encoding failed. */
    "WebP 编码失败。",
    /*  82 Cannot start recording. */
    "无法开始录制。",
    /*  83 No text recognition language is available. */
    "没有可用的文字识别语言。",
    /*  84 Cannot read the screen. */
    "无法读取屏幕。",
    /*  85 Copy */
    "复制",
    /*  86 Delete */
    "删除",
    /*  87 Recording */
    "录制中",
    /*  88 Recording is in progress. */
    "当前正在录制。",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "有问题的杀毒软件或恶意程序阻止了开机自动启动。",
    /*  90 GIF(Video) */
    "GIF(动图)",
    /*  91 WebP(Video) */
    "WebP(动图)",
    /*  92 Animation frame rate */
    "动图帧率",
    /*  93 Cannot continue recording. */
    "无法继续录制。",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "找不到 H.264 编码器。\n\n请安装媒体功能包。",
    /*  95 Capture */
    "截图",
    /*  96 Quality */
    "质量",
    /*  97 Text recognition language */
    "文字识别语言",
    /*  98 Set Folder */
    "设置保存文件夹",
    /*  99 Settings */
    "设置",
    /* 100 General */
    "常规",
    /* 101 Recording */
    "录制",
    /* 102 Language */
    "语言",
    /* 103 File name */
    "文件名",
    /* 104 Hotkey */
    "快捷键",
    /* 105 Reset */
    "重置",
    /* 106 Press a key */
    "请按键",
    /* 107 Area window color */
    "区域框颜色",
};

}  // namespace zm::i18n
