// Indonesian texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_id;
const MessageColumn kColumn_id = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Tangkap",
    /*   3 Full Screen */
    "Layar penuh",
    /*   4 Region */
    "Area",
    /*   5 Drag */
    "Seret untuk memilih",
    /*   6 Active Window */
    "Jendela aktif",
    /*   7 Window Control */
    "Jendela/kontrol",
    /*   8 WebBrowser */
    "Halaman web",
    /*   9 Color Picker */
    "Pemilih warna",
    /*  10 SaveTo */
    "Tujuan",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Papan klip",
    /*  13 Upload Pixhold */
    "Unggah ke Pixhold",
    /*  14 Printer */
    "Printer",
    /*  15 Open Folder */
    "Buka folder",
    /*  16 Made by Dunmerenet */
    "Dibuat oleh Dunmerenet",
    /*  17 Hotkey setting */
    "Pengaturan tombol pintasan",
    /*  18 Sequence #1 */
    "Nomor urut #1",
    /*  19 Sequence #2 */
    "Nomor urut #2",
    /*  20 DateTime */
    "Tanggal dan waktu",
    /*  21 Include sound */
    "Sertakan suara",
    /*  22 Logging */
    "Catat log",
    /*  23 With Clipboard */
    "Salin juga ke papan klip",
    /*  24 Capture Sound */
    "Suara tangkapan",
    /*  25 None */
    "Tidak ada",
    /*  26 Before capture */
    "Sebelum menangkap",
    /*  27 After capture */
    "Setelah menangkap",
    /*  28 Mouse cursor */
    "Sertakan penunjuk mouse",
    /*  29 Run on system start */
    "Jalankan saat Windows dimulai",
    /*  30 Quit */
    "Keluar",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Batal",
    /*  33 Select folder */
    "Pilih folder",
    /*  34 OK */
    "Pilih",
    /*  35 Are you sure you want to quit? */
    "Yakin ingin keluar?",
    /*  36 Uploading. */
    "Sedang mengunggah…",
    /*  37 Image upload failed. */
    "Gagal mengunggah gambar.",
    /*  38 Non capable capture region. */
    "Mode tangkapan ini tidak dapat digunakan dengan tujuan penyimpanan yang dipilih.",
    /*  39 Setting */
    "Pengaturan",
    /*  40 Using shortcut keys in another program. */
    "Tombol pintasan sedang digunakan oleh program lain.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Fitur tangkapan tidak berfungsi karena tombol pintasan gagal didaftarkan.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Program yang tidak dikenal sedang menggunakan tombol pintasan.\n\nSilakan ubah tombol pintasan.",
    /*  43 Presets */
    "Prasetel",
    /*  44 Add */
    "Tambah",
    /*  45 Current size */
    "Ukuran saat ini",
    /*  46 Width */
    "Lebar",
    /*  47 Height */
    "Tinggi",
    /*  48 Capture failed. */
    "Tangkapan gagal.",
    /*  49 \"%s\" file not found. */
    "\"%s\": file tidak ditemukan.",
    /*  50 Limit recording time */
    "Durasi perekaman maksimum",
    /*  51 Unlimited */
    "Tanpa batas",
    /*  52 30 minutes */
    "30 menit",
    /*  53 1 hour */
    "1 jam",
    /*  54 2 hours */
    "2 jam",
    /*  55 4 hours */
    "4 jam",
    /*  56 Floating */
    "Jendela mengambang",
    /*  57 A program preventing clipboard usage is running. */
    "Ada program yang memblokir penggunaan papan klip.",
    /*  58 Format */
    "Format",
    /*  59 Save Image */
    "Simpan gambar",
    /*  60 Delete Floating */
    "Tutup jendela mengambang",
    /*  61 Delete All Floating */
    "Tutup semua jendela mengambang",
    /*  62 Web page capture is not available. */
    "Tangkapan halaman web tidak tersedia.",
    /*  63 Failed to select a folder. */
    "Gagal memilih folder.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Microsoft Edge atau Google Chrome belum diinstal.",
    /*  65 Browser executable not found. */
    "File program browser tidak ditemukan.",
    /*  66 Failed to launch the browser. */
    "Gagal menjalankan browser.",
    /*  67 Failed to connect to the browser. */
    "Gagal terhubung ke browser.",
    /*  68 The browser is not connected. */
    "Browser tidak terhubung.",
    /*  69 A capture is already in progress. */
    "Tangkapan lain sedang berlangsung.",
    /*  70 No page tab to capture. */
    "Tidak ada tab halaman yang dapat ditangkap.",
    /*  71 No visible tab found. */
    "Tidak ditemukan tab yang terlihat.",
    /*  72 Capture timed out. */
    "Waktu tangkapan habis.",
    /*  73 The page is too large to capture. */
    "Halaman terlalu besar untuk ditangkap.",
    /*  74 Screenshot data was not received. */
    "Data tangkapan tidak diterima.",
    /*  75 Failed to process the browser response. */
    "Gagal memproses respons browser.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "File libwebp.dll yang diperlukan untuk menyimpan WebP tidak ditemukan.",
    /*  77 Cannot load libwebp.dll. */
    "Tidak dapat memuat libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "File libwebp.dll rusak atau versinya tidak didukung.",
    /*  79 The image to save is empty. */
    "Gambar yang akan disimpan kosong.",
    /*  80 Cannot read the image data. */
    "Tidak dapat membaca data gambar.",
    /*  81 WebP encoding failed. */
    "Pengodean WebP gagal.",
    /*  82 Cannot start recording. */
    "Tidak dapat memulai perekaman.",
    /*  83 No text recognition language is available. */
    "Tidak ada bahasa pengenalan teks yang tersedia.",
    /*  84 Cannot read the screen. */
    "Tidak dapat membaca layar.",
    /*  85 Copy */
    "Salin",
    /*  86 Delete */
    "Hapus",
    /*  87 Recording */
    "Merekam",
    /*  88 Recording is in progress. */
    "Perekaman sedang berlangsung.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Antivirus yang bermasalah atau program berbahaya telah memblokir fitur berjalan otomatis saat Windows dimulai.",
    /*  90 GIF(Video) */
    "GIF (animasi)",
    /*  91 WebP(Video) */
    "WebP (animasi)",
    /*  92 Animation frame rate */
    "Kecepatan bingkai animasi",
    /*  93 Cannot continue recording. */
    "Tidak dapat melanjutkan perekaman.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Pengode H.264 tidak ditemukan.\n\nSilakan instal Media Feature Pack.",
    /*  95 Capture */
    "Tangkapan layar",
    /*  96 Quality */
    "Kualitas",
    /*  97 Text recognition language */
    "Bahasa pengenalan teks",
    /*  98 Set Folder */
    "Atur folder penyimpanan",
    /*  99 Settings */
    "Pengaturan",
    /* 100 General */
    "Umum",
    /* 101 Recording */
    "Perekaman",
    /* 102 Language */
    "Bahasa",
    /* 103 File name */
    "Nama file",
    /* 104 Hotkey */
    "Tombol pintasan",
    /* 105 Reset */
    "Atur ulang",
    /* 106 Press a key */
    "Tekan tombol",
    /* 107 Area window color */
    "Warna bingkai area",
};

}  // namespace zm::i18n
