// Vietnamese texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_vi;
const MessageColumn kColumn_vi = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Chụp",
    /*   3 Full Screen */
    "Toàn màn hình",
    /*   4 Region */
    "Vùng",
    /*   5 Drag */
    "Kéo chọn vùng",
    /*   6 Active Window */
    "Cửa sổ đang hoạt động",
    /*   7 Window Control */
    "Cửa sổ/điều khiển",
    /*   8 WebBrowser */
    "Trang web",
    /*   9 Color Picker */
    "Bộ chọn màu",
    /*  10 SaveTo */
    "Đầu ra",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Bảng tạm",
    /*  13 Upload Pixhold */
    "Tải lên Pixhold",
    /*  14 Printer */
    "Máy in",
    /*  15 Open Folder */
    "Mở thư mục",
    /*  16 Made by Dunmerenet */
    "Sản phẩm của Dunmerenet",
    /*  17 Hotkey setting */
    "Cài đặt phím tắt",
    /*  18 Sequence #1 */
    "Số thứ tự #1",
    /*  19 Sequence #2 */
    "Số thứ tự #2",
    /*  20 DateTime */
    "Ngày giờ",
    /*  21 Include sound */
    "Kèm âm thanh",
    /*  22 Logging */
    "Ghi nhật ký",
    /*  23 With Clipboard */
    "Tự động sao chép vào bảng tạm",
    /*  24 Capture Sound */
    "Âm thanh khi chụp",
    /*  25 None */
    "Không có",
    /*  26 Before capture */
    "Trước khi chụp",
    /*  27 After capture */
    "Sau khi chụp",
    /*  28 Mouse cursor */
    "Bao gồm con trỏ chuột",
    /*  29 Run on system start */
    "Khởi động cùng Windows",
    /*  30 Quit */
    "Thoát",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Hủy",
    /*  33 Select folder */
    "Chọn thư mục",
    /*  34 OK */
    "Chọn",
    /*  35 Are you sure you want to quit? */
    "Bạn có chắc muốn thoát?",
    /*  36 Uploading. */
    "Đang tải lên…",
    /*  37 Image upload failed. */
    "Tải ảnh lên không thành công.",
    /*  38 Non capable capture region. */
    "Chế độ chụp này không hỗ trợ cách xuất đã chọn.",
    /*  39 Setting */
    "Cài đặt",
    /*  40 Using shortcut keys in another program. */
    "Phím tắt đang được một chương trình khác sử dụng.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "Chức năng chụp không hoạt động do không thể đăng ký phím tắt.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Một chương trình không xác định đang sử dụng phím tắt.\n\nVui lòng thay đổi phím tắt.",
    /*  43 Presets */
    "Thiết lập sẵn",
    /*  44 Add */
    "Thêm",
    /*  45 Current size */
    "Kích thước hiện tại",
    /*  46 Width */
    "Chiều rộng",
    /*  47 Height */
    "Chiều cao",
    /*  48 Capture failed. */
    "Chụp không thành công.",
    /*  49 \"%s\" file not found. */
    "\"%s\": không tìm thấy tệp.",
    /*  50 Limit recording time */
    "Thời gian quay tối đa",
    /*  51 Unlimited */
    "Không giới hạn",
    /*  52 30 minutes */
    "30 phút",
    /*  53 1 hour */
    "1 giờ",
    /*  54 2 hours */
    "2 giờ",
    /*  55 4 hours */
    "4 giờ",
    /*  56 Floating */
    "Cửa sổ nổi",
    /*  57 A program preventing clipboard usage is running. */
    "Có chương trình đang chặn việc sử dụng bảng tạm.",
    /*  58 Format */
    "Định dạng",
    /*  59 Save Image */
    "Lưu ảnh",
    /*  60 Delete Floating */
    "Đóng cửa sổ nổi",
    /*  61 Delete All Floating */
    "Đóng tất cả cửa sổ nổi",
    /*  62 Web page capture is not available. */
    "Tính năng chụp trang web không khả dụng.",
    /*  63 Failed to select a folder. */
    "Không thể chọn thư mục.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Chưa cài đặt Microsoft Edge hoặc Google Chrome.",
    /*  65 Browser executable not found. */
    "Không tìm thấy tệp thực thi của trình duyệt.",
    /*  66 Failed to launch the browser. */
    "Không thể khởi chạy trình duyệt.",
    /*  67 Failed to connect to the browser. */
    "Không thể kết nối với trình duyệt.",
    /*  68 The browser is not connected. */
    "Chưa kết nối với trình duyệt.",
    /*  69 A capture is already in progress. */
    "Một lượt chụp khác đang được thực hiện.",
    /*  70 No page tab to capture. */
    "Không có thẻ trang nào để chụp.",
    /*  71 No visible tab found. */
    "Không tìm thấy thẻ nào đang hiển thị.",
    /*  72 Capture timed out. */
    "Hết thời gian chờ khi chụp.",
    /*  73 The page is too large to capture. */
    "Trang quá lớn nên không thể chụp.",
    /*  74 Screenshot data was not received. */
    "Không nhận được dữ liệu ảnh chụp.",
    /*  75 Failed to process the browser response. */
    "Không thể xử lý phản hồi từ trình duyệt.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Thiếu tệp libwebp.dll cần thiết để lưu ảnh WebP.",
    /*  77 Cannot load libwebp.dll. */
    "Không thể tải libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "Tệp libwebp.dll bị hỏng hoặc là phiên bản không được hỗ trợ.",
    /*  79 The image to save is empty. */
    "Ảnh cần lưu bị trống.",
    /*  80 Cannot read the image data. */
    "Không thể đọc dữ liệu ảnh.",
    /*  81 WebP encoding failed. */
    "Mã hóa WebP không thành công.",
    /*  82 Cannot start recording. */
    "Không thể bắt đầu quay.",
    /*  83 No text recognition language is available. */
    "Không có ngôn ngữ nhận dạng văn bản nào khả dụng.",
    /*  84 Cannot read the screen. */
    "Không thể đọc màn hình.",
    /*  85 Copy */
    "Sao chép",
    /*  86 Delete */
    "Xóa",
    /*  87 Recording */
    "Đang quay",
    /*  88 Recording is in progress. */
    "Đang trong quá trình quay.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Một phần mềm diệt virus bị lỗi hoặc một chương trình độc hại đã chặn tính năng khởi động cùng Windows.",
    /*  90 GIF(Video) */
    "GIF (ảnh động)",
    /*  91 WebP(Video) */
    "WebP (ảnh động)",
    /*  92 Animation frame rate */
    "Tốc độ khung hình ảnh động",
    /*  93 Cannot continue recording. */
    "Không thể tiếp tục quay.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Không tìm thấy bộ mã hóa H.264.\n\nVui lòng cài đặt Media Feature Pack.",
    /*  95 Capture */
    "Chụp màn hình",
    /*  96 Quality */
    "Chất lượng",
    /*  97 Text recognition language */
    "Ngôn ngữ nhận dạng văn bản",
    /*  98 Set Folder */
    "Chọn thư mục lưu",
    /*  99 Settings */
    "Cài đặt",
    /* 100 General */
    "Chung",
    /* 101 Recording */
    "Quay màn hình",
    /* 102 Language */
    "Ngôn ngữ",
    /* 103 File name */
    "Tên tệp",
    /* 104 Hotkey */
    "Phím tắt",
    /* 105 Reset */
    "Đặt lại",
    /* 106 Press a key */
    "Nhấn một phím",
    /* 107 Area window color */
    "Màu khung vùng chụp",
};

}  // namespace zm::i18n
