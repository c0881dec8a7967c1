// Arabic texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_ar;
const MessageColumn kColumn_ar = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "التقاط",
    /*   3 Full Screen */
    "الشاشة بالكامل",
    /*   4 Region */
    "منطقة",
    /*   5 Drag */
    "تحديد بالسحب",
    /*   6 Active Window */
    "النافذة النشطة",
    /*   7 Window Control */
    "نافذة أو عنصر تحكم",
    /*   8 WebBrowser */
    "صفحة ويب",
    /*   9 Color Picker */
    "منتقي الألوان",
    /*  10 SaveTo */
    "وجهة الإخراج",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "الحافظة",
    /*  13 Upload Pixhold */
    "رفع إلى Pixhold",
    /*  14 Printer */
    "طابعة",
    /*  15 Open Folder */
    "فتح المجلد",
    /*  16 Made by Dunmerenet */
    "من تطوير Dunmerenet",
    /*  17 Hotkey setting */
    "إعداد مفتاح الاختصار",
    /*  18 Sequence #1 */
    "ترقيم #1",
    /*  19 Sequence #2 */
    "ترقيم #2",
    /*  20 DateTime */
    "التاريخ والوقت",
    /*  21 Include sound */
    "تضمين الصوت",
    /*  22 Logging */
    "حفظ السجل",
    /*  23 With Clipboard */
    "النسخ إلى الحافظة أيضًا",
    /*  24 Capture Sound */
    "صوت الالتقاط",
    /*  25 None */
    "بلا",
    /*  26 Before capture */
    "قبل الالتقاط",
    /*  27 After capture */
    "بعد الالتقاط",
    /*  28 Mouse cursor */
    "مؤشر الماوس",
    /*  29 Run on system start */
    "التشغيل عند بدء تشغيل Windows",
    /*  30 Quit */
    "إنهاء",
    /*  31 OK */
    "موافق",
    /*  32 Cancel */
    "إلغاء",
    /*  33 Select folder */
    "تحديد مجلد",
    /*  34 OK */
    "تحديد",
    /*  35 Are you sure you want to quit? */
    "هل تريد الإنهاء حقًا؟",
    /*  36 Uploading. */
    "جارٍ الرفع…",
    /*  37 Image upload failed. */
    "فشل رفع الصورة.",
    /*  38 Non capable capture region. */
    "لا يمكن استخدام وضع الالتقاط هذا مع وجهة الإخراج المحددة.",
    /*  39 Setting */
    "الإعدادات",
    /*  40 Using shortcut keys in another program. */
    "يستخدم برنامج آخر مفتاح الاختصار هذا بالفعل.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "لا تعمل وظيفة الالتقاط لأنه تعذّر تعيين مفتاح الاختصار.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "يستخدم برنامج غير معروف مفتاح الاختصار.\n\nيُرجى تغيير مفتاح الاختصار.",
    /*  43 Presets */
    "إعدادات مسبقة",
    /*  44 Add */
    "إضافة",
    /*  45 Current size */
    "الحجم الحالي",
    /*  46 Width */
    "العرض",
    /*  47 Height */
    "الارتفاع",
    /*  48 Capture failed. */
    "فشل الالتقاط.",
    /*  49 \"%s\" file not found. */
    "لم يتم العثور على الملف \"%s\".",
    /*  50 Limit recording time */
    "الحد الأقصى لمدة التسجيل",
    /*  51 Unlimited */
    "بلا حدود",
    /*  52 30 minutes */
    "30 دقيقة",
    /*  53 1 hour */
    "ساعة واحدة",
    /*  54 2 hours */
    "ساعتان",
    /*  55 4 hours */
    "4 ساعات",
    /*  56 Floating */
    "نافذة عائمة",
    /*  57 A program preventing clipboard usage is running. */
    "يعمل حاليًا برنامج يمنع استخدام الحافظة.",
    /*  58 Format */
    "التنسيق",
    /*  59 Save Image */
    "حفظ الصورة",
    /*  60 Delete Floating */
    "إغلاق النافذة العائمة",
    /*  61 Delete All Floating */
    "إغلاق جميع النوافذ العائمة",
    /*  62 Web page capture is not available. */
    "التقاط صفحات الويب غير متاح.",
    /*  63 Failed to select a folder. */
    "تعذّر تحديد المجلد.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "لم يتم تثبيت Microsoft Edge أو Google Chrome.",
    /*  65 Browser executable not found. */
    "لم يتم العثور على الملف التنفيذي للمستعرض.",
    /*  66 Failed to launch the browser. */
    "تعذّر تشغيل المستعرض.",
    /*  67 Failed to connect to the browser. */
    "تعذّر الاتصال بالمستعرض.",
    /*  68 The browser is not connected. */
    "المستعرض غير متصل.",
    /*  69 A capture is already in progress. */
    "هناك عملية التقاط قيد التنفيذ بالفعل.",
    /*  70 No page tab to capture. */
    "لا توجد علامة تبويب صفحة لالتقاطها.",
    /*  71 No visible tab found. */
    "لم يتم العثور على علامة تبويب مرئية.",
    /*  72 Capture timed out. */
    "انتهت مهلة الالتقاط.",
    /*  73 The page is too large to capture. */
    "الصفحة كبيرة جدًا ولا يمكن التقاطها.",
    /*  74 Screenshot data was not received. */
    "لم يتم استلام صورة الصفحة.",
    /*  75 Failed to process the browser response. */
    "تعذّرت معالجة استجابة المستعرض.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "الملف libwebp.dll المطلوب للحفظ بتنسيق WebP غير موجود.",
    /*  77 Cannot load libwebp.dll. */
    "تعذّر تحميل libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "الملف libwebp.dll تالف أو أن إصداره غير مدعوم.",
    /*  79 The image to save is empty. */
    "الصورة المراد حفظها فارغة.",
    /*  80 Cannot read the image data. */
    "تعذّرت قراءة بيانات الصورة.",
    /*  81 WebP encoding failed. */
    "فشل ترميز WebP.",
    /*  82 Cannot start recording. */
    "تعذّر بدء التسجيل.",
    /*  83 No text recognition language is available. */
    "لا تتوفر أي لغة للتعرّف على النص.",
    /*  84 Cannot read the screen. */
    "تعذّرت قراءة الشاشة.",
    /*  85 Copy */
    "نسخ",
    /*  86 Delete */
    "حذف",
    /*  87 Recording */
    "جارٍ التسجيل",
    /*  88 Recording is in progress. */
    "التسجيل قيد التنفيذ حاليًا.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "حظر برنامج مكافحة فيروسات معيب أو برنامج ضار ميزة التشغيل عند بدء تشغيل Windows.",
    /*  90 GIF(Video) */
    "GIF (فيديو)",
    /*  91 WebP(Video) */
    "WebP (فيديو)",
    /*  92 Animation frame rate */
    "معدل إطارات الرسوم المتحركة",
    /*  93 Cannot continue recording. */
    "تعذّرت متابعة التسجيل.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "لم يتم العثور على مرمّز H.264.\n\nيُرجى تثبيت Media Feature Pack.",
    /*  95 Capture */
    "التقاط",
    /*  96 Quality */
    "الجودة",
    /*  97 Text recognition language */
    "لغة التعرّف على النص",
    /*  98 Set Folder */
    "تعيين مجلد الحفظ",
    /*  99 Settings */
    "الإعدادات",
    /* 100 General */
    "عام",
    /* 101 Recording */
    "التسجيل",
    /* 102 Language */
    "اللغة",
    /* 103 File name */
    "اسم الملف",
    /* 104 Hotkey */
    "مفتاح الاختصار",
    /* 105 Reset */
    "إعادة تعيين",
    /* 106 Press a key */
    "اضغط مفتاحًا",
    /* 107 Area window color */
    "لون إطار المنطقة",
};

}  // namespace zm::i18n
