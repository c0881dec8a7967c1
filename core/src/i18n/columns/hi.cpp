// Hindi texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_hi;
const MessageColumn kColumn_hi = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "कैप्चर",
    /*   3 Full Screen */
    "पूर्ण स्क्रीन",
    /*   4 Region */
    "क्षेत्र",
    /*   5 Drag */
    "खींचकर चुनें",
    /*   6 Active Window */
    "सक्रिय विंडो",
    /*   7 Window Control */
    "विंडो या नियंत्रण",
    /*   8 WebBrowser */
    "वेब पेज",
    /*   9 Color Picker */
    "रंग चयनकर्ता",
    /*  10 SaveTo */
    "सहेजने का स्थान",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "क्लिपबोर्ड",
    /*  13 Upload Pixhold */
    "Pixhold पर अपलोड करें",
    /*  14 Printer */
    "प्रिंटर",
    /*  15 Open Folder */
    "फ़ोल्डर खोलें",
    /*  16 Made by Dunmerenet */
    "Dunmerenet द्वारा निर्मित",
    /*  17 Hotkey setting */
    "शॉर्टकट कुंजी सेटिंग",
    /*  18 Sequence #1 */
    "क्रमांक #1",
    /*  19 Sequence #2 */
    "क्रमांक #2",
    /*  20 DateTime */
    "दिनांक और समय",
    /*  21 Include sound */
    "ध्वनि शामिल करें",
    /*  22 Logging */
    "लॉगिंग",
    /*  23 With Clipboard */
    "क्लिपबोर्ड पर भी कॉपी करें",
    /*  24 Capture Sound */
    "कैप्चर ध्वनि",
    /*  25 None */
    "कोई नहीं",
    /*  26 Before capture */
    "कैप्चर से पहले",
    /*  27 After capture */
    "कैप्चर के बाद",
    /*  28 Mouse cursor */
    "माउस पॉइंटर",
    /*  29 Run on system start */
    "सिस्टम प्रारंभ होने पर चलाएँ",
    /*  30 Quit */
    "बाहर निकलें",
    /*  31 OK */
    "ठीक है",
    /*  32 Cancel */
    "रद्द करें",
    /*  33 Select folder */
    "फ़ोल्डर चुनें",
    /*  34 OK */
    "चुनें",
    /*  35 Are you sure you want to quit? */
    "क्या आप वाकई बाहर निकलना चाहते हैं?",
    /*  36 Uploading. */
    "अपलोड हो रहा है…",
    /*  37 Image upload failed. */
    "छवि अपलोड नहीं हो सकी।",
    /*  38 Non capable capture region. */
    "इस कैप्चर मोड का उपयोग चयनित सहेजने के स्थान के साथ नहीं किया जा सकता।",
    /*  39 Setting */
    "सेटिंग्स",
    /*  40 Using shortcut keys in another program. */
    "शॉर्टकट कुंजी का उपयोग किसी अन्य प्रोग्राम द्वारा किया जा रहा है।",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "शॉर्टकट कुंजी पंजीकृत नहीं हो सकी, इसलिए कैप्चर सुविधा काम नहीं कर रही है।",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "कोई अज्ञात प्रोग्राम शॉर्टकट कुंजी का उपयोग कर रहा है।\n\nकृपया शॉर्टकट कुंजी बदलें।",
    /*  43 Presets */
    "प्रीसेट",
    /*  44 Add */
    "जोड़ें",
    /*  45 Current size */
    "वर्तमान आकार",
    /*  46 Width */
    "चौड़ाई",
    /*  47 Height */
    "ऊँचाई",
    /*  48 Capture failed. */
    "कैप्चर विफल रहा।",
    /*  49 \"%s\" file not found. */
    "\"%s\" फ़ाइल नहीं मिली।",
    /*  50 Limit recording time */
    "रिकॉर्डिंग समय सीमा",
    /*  51 Unlimited */
    "असीमित",
    /*  52 30 minutes */
    "30 मिनट",
    /*  53 1 hour */
    "1 घंटा",
    /*  54 2 hours */
    "2 घंटे",
    /*  55 4 hours */
    "4 घंटे",
    /*  56 Floating */
    "फ़्लोटिंग विंडो",
    /*  57 A program preventing clipboard usage is running. */
    "क्लिपबोर्ड के उपयोग को रोकने वाला कोई प्रोग्राम चल रहा है।",
    /*  58 Format */
    "प्रारूप",
    /*  59 Save Image */
    "छवि सहेजें",
    /*  60 Delete Floating */
    "फ़्लोटिंग विंडो बंद करें",
    /*  61 Delete All Floating */
    "सभी फ़्लोटिंग विंडो बंद करें",
    /*  62 Web page capture is not available. */
    "वेब पेज कैप्चर उपलब्ध नहीं है।",
    /*  63 Failed to select a folder. */
    "फ़ोल्डर का चयन नहीं किया जा सका।",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge या Google Chrome इंस्टॉल नहीं है।",
    /*  65 Browser executable not found. */
    "ब्राउज़र की निष्पादन योग्य फ़ाइल नहीं मिली।",
    /*  66 Failed to launch the browser. */
    "ब्राउज़र प्रारंभ नहीं किया जा सका।",
    /*  67 Failed to connect to the browser. */
    "ब्राउज़र से कनेक्ट नहीं किया जा सका।",
    /*  68 The browser is not connected. */
    "ब्राउज़र कनेक्ट नहीं है।",
    /*  69 A capture is already in progress. */
    "एक कैप्चर पहले से चल रहा है।",
    /*  70 No page tab to capture. */
    "कैप्चर करने के लिए कोई पेज टैब नहीं है।",
    /*  71 No visible tab found. */
    "कोई दृश्यमान टैब नहीं मिला।",
    /*  72 Capture timed out. */
    "कैप्चर का समय समाप्त हो गया।",
    /*  73 The page is too large to capture. */
    "पेज इतना बड़ा है कि उसे कैप्चर नहीं किया जा सकता।",
    /*  74 Screenshot data was not received. */
    "पेज की छवि प्राप्त नहीं हुई।",
    /*  75 Failed to process the browser response. */
    "ब्राउज़र के प्रतिसाद को संसाधित नहीं किया जा सका।",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "WebP में सहेजने के लिए आवश्यक libwebp.dll मौजूद नहीं है।",
    /*  77 Cannot load libwebp.dll. */
    "libwebp.dll लोड नहीं किया जा सकता।",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll दूषित है या इसका संस्करण समर्थित नहीं है।",
    /*  79 The image to save is empty. */
    "सहेजी जाने वाली छवि ख़ाली है।",
    /*  80 Cannot read the image data. */
    "छवि का डेटा पढ़ा नहीं जा सकता।",
    /*  81 WebP encoding failed. */
    "WebP एन्कोडिंग विफल रही।",
    /*  82 Cannot start recording. */
    "रिकॉर्डिंग प्रारंभ नहीं की जा सकती।",
    /*  83 No text recognition language is available. */
    "टेक्स्ट पहचान के लिए कोई भाषा उपलब्ध नहीं है।",
    /*  84 Cannot read the screen. */
    "स्क्रीन पढ़ी नहीं जा सकती।",
    /*  85 Copy */
    "कॉपी करें",
    /*  86 Delete */
    "हटाएँ",
    /*  87 Recording */
    "रिकॉर्डिंग हो रही है",
    /*  88 Recording is in progress. */
    "रिकॉर्डिंग जारी है।",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "किसी दोषपूर्ण एंटीवायरस या दुर्भावनापूर्ण प्रोग्राम ने सिस्टम प्रारंभ होने पर चलाने की सेटिंग को अवरुद्ध कर दिया है।",
    /*  90 GIF(Video) */
    "GIF (वीडियो)",
    /*  91 WebP(Video) */
    "WebP (वीडियो)",
    /*  92 Animation frame rate */
    "एनिमेशन फ़्रेम दर",
    /*  93 Cannot continue recording. */
    "रिकॉर्डिंग जारी नहीं रखी जा सकती।",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "कोई H.264 एन्कोडर नहीं मिला।\n\nकृपया Media Feature Pack इंस्टॉल करें।",
    /*  95 Capture */
    "कैप्चर",
    /*  96 Quality */
    "गुणवत्ता",
    /*  97 Text recognition language */
    "टेक्स्ट पहचान भाषा",
    /*  98 Set Folder */
    "फ़ोल्डर सेट करें",
    /*  99 Settings */
    "सेटिंग्स",
    /* 100 General */
    "सामान्य",
    /* 101 Recording */
    "रिकॉर्डिंग",
    /* 102 Language */
    "भाषा",
    /* 103 File name */
    "फ़ाइल नाम",
    /* 104 Hotkey */
    "शॉर्टकट कुंजी",
    /* 105 Reset */
    "रीसेट करें",
    /* 106 Press a key */
    "कोई कुंजी दबाएँ",
    /* 107 Area window color */
    "क्षेत्र फ़्रेम का रंग",
};

}  // namespace zm::i18n
