// Turkish texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_tr;
const MessageColumn kColumn_tr = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Yakalama",
    /*   3 Full Screen */
    "Tam ekran",
    /*   4 Region */
    "Bölge",
    /*   5 Drag */
    "Sürükleyerek seç",
    /*   6 Active Window */
    "Etkin pencere",
    /*   7 Window Control */
    "Pencere veya denetim",
    /*   8 WebBrowser */
    "Web sayfası",
    /*   9 Color Picker */
    "Renk seçici",
    /*  10 SaveTo */
    "Kaydetme yeri",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Pano",
    /*  13 Upload Pixhold */
    "Pixhold'a yükle",
    /*  14 Printer */
    "Yazıcı",
    /*  15 Open Folder */
    "Klasörü aç",
    /*  16 Made by Dunmerenet */
    "Geliştirici: Dunmerenet",
    /*  17 Hotkey setting */
    "Kısayol tuşu ayarı",
    /*  18 Sequence #1 */
    "Sıralı #1",
    /*  19 Sequence #2 */
    "Sıralı #2",
    /*  20 DateTime */
    "Tarih ve saat",
    /*  21 Include sound */
    "Sesi dahil et",
    /*  22 Logging */
    "Günlük kaydı",
    /*  23 With Clipboard */
    "Panoya da kopyala",
    /*  24 Capture Sound */
    "Yakalama sesi",
    /*  25 None */
    "Yok",
    /*  26 Before capture */
    "Yakalamadan önce",
    /*  27 After capture */
    "Yakalamadan sonra",
    /*  28 Mouse cursor */
    "Fare işaretçisi",
    /*  29 Run on system start */
    "Windows başladığında çalıştır",
    /*  30 Quit */
    "Çıkış",
    /*  31 OK */
    "Tamam",
    /*  32 Cancel */
    "İptal",
    /*  33 Select folder */
    "Klasör seç",
    /*  34 OK */
    "Seç",
    /*  35 Are you sure you want to quit? */
    "Çıkmak istediğinize emin misiniz?",
    /*  36 Uploading. */
    "Karşıya yükleniyor…",
    /*  37 Image upload failed. */
    "Görüntü karşıya yüklenemedi.",
    /*  38 Non capable capture region. */
    "Bu yakalama modu seçili kaydetme yeriyle kullanılamaz.",
    /*  39 Setting */
    "Ayarlar",
    /*  40 Using shortcut keys in another program. */
    "Kısayol tuşu başka bir program tarafından kullanılıyor.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Kısayol tuşu atanamadığı için yakalama işlevi çalışmıyor.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Bilinmeyen bir program kısayol tuşunu kullanıyor.\n\nLütfen kısayol tuşunu değiştirin.",
    /*  43 Presets */
    "Hazır ayarlar",
    /*  44 Add */
    "Ekle",
    /*  45 Current size */
    "Geçerli boyut",
    /*  46 Width */
    "Genişlik",
    /*  47 Height */
    "Yükseklik",
    /*  48 Capture failed. */
    "Yakalama başarısız oldu.",
    /*  49 \"%s\" file not found. */
    "\"%s\" dosyası bulunamadı.",
    /*  50 Limit recording time */
    "Kayıt süresi sınırı",
    /*  51 Unlimited */
    "Sınırsız",
    /*  52 30 minutes */
    "30 dakika",
    /*  53 1 hour */
    "1 saat",
    /*  54 2 hours */
    "2 saat",
    /*  55 4 hours */
    "4 saat",
    /*  56 Floating */
    "Yüzen pencere",
    /*  57 A program preventing clipboard usage is running. */
    "Panonun kullanılmasını engelleyen bir program çalışıyor.",
    /*  58 Format */
    "Biçim",
    /*  59 Save Image */
    "Görüntüyü kaydet",
    /*  60 Delete Floating */
    "Yüzen pencereyi kapat",
    /*  61 Delete All Floating */
    "Tüm yüzen pencereleri kapat",
    /*  62 Web page capture is not available. */
    "Web sayfası yakalama kullanılamıyor.",
    /*  63 Failed to select a folder. */
    "Klasör seçilemedi.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge veya Google Chrome yüklü değil.",
    /*  65 Browser executable not found. */
    "Tarayıcının yürütülebilir dosyası bulunamadı.",
    /*  66 Failed to launch the browser. */
    "Tarayıcı başlatılamadı.",
    /*  67 Failed to connect to the browser. */
    "Tarayıcıya bağlanılamadı.",
    /*  68 The browser is not connected. */
    "Tarayıcı bağlı değil.",
    /*  69 A capture is already in progress. */
    "Zaten bir yakalama işlemi sürüyor.",
    /*  70 No page tab to capture. */
    "Yakalanacak sayfa sekmesi yok.",
    /*  71 No visible tab found. */
    "Görünür sekme bulunamadı.",
    /*  72 Capture timed out. */
    "Yakalama zaman aşımına uğradı.",
    /*  73 The page is too large to capture. */
    "Sayfa yakalanamayacak kadar büyük.",
    /*  74 Screenshot data was not received. */
    "Sayfa görüntüsü verisi alınamadı.",
    /*  75 Failed to process the browser response. */
    "Tarayıcı yanıtı işlenemedi.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "WebP olarak kaydetmek için gereken libwebp.dll dosyası bulunamadı.",
    /*  77 Cannot load libwebp.dll. */
    "libwebp.dll yüklenemiyor.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "libwebp.dll bozuk veya sürümü desteklenmiyor.",
    /*  79 The image to save is empty. */
    "Kaydedilecek görüntü boş.",
    /*  80 Cannot read the image data. */
    "Görüntü verileri okunamıyor.",
    /*  81 WebP encoding failed. */
    "WebP kodlaması başarısız oldu.",
    /*  82 Cannot start recording. */
    "Kayıt başlatılamıyor.",
    /*  83 No text recognition language is available. */
    "Kullanılabilir metin tanıma dili yok.",
    /*  84 Cannot read the screen. */
    "Ekran okunamıyor.",
    /*  85 Copy */
    "Kopyala",
    /*  86 Delete */
    "Sil",
    /*  87 Recording */
    "Kayıt yapılıyor",
    /*  88 Recording is in progress. */
    "Kayıt devam ediyor.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Hatalı bir virüsten koruma yazılımı veya kötü amaçlı yazılım, Windows başladığında otomatik çalıştırmayı engelledi.",
    /*  90 GIF(Video) */
    "GIF (video)",
    /*  91 WebP(Video) */
    "WebP (video)",
    /*  92 Animation frame rate */
    "Animasyon kare hızı",
    /*  93 Cannot continue recording. */
    "Kayda devam edilemiyor.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "H.264 kodlayıcısı bulunamadı.\n\nLütfen Media Feature Pack'i yükleyin.",
    /*  95 Capture */
    "Yakalama",
    /*  96 Quality */
    "Kalite",
    /*  97 Text recognition language */
    "Metin tanıma dili",
    /*  98 Set Folder */
    "Klasör belirle",
    /*  99 Settings */
    "Ayarlar",
    /* 100 General */
    "Genel",
    /* 101 Recording */
    "Kayıt",
    /* 102 Language */
    "Dil",
    /* 103 File name */
    "Dosya adı",
    /* 104 Hotkey */
    "Kısayol tuşu",
    /* 105 Reset */
    "Sıfırla",
    /* 106 Press a key */
    "Bir tuşa basın",
    /* 107 Area window color */
    "Bölge çerçevesi rengi",
};

}  // namespace zm::i18n
