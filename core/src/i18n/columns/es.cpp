// Spanish texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_es;
const MessageColumn kColumn_es = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Captura",
    /*   3 Full Screen */
    "Pantalla completa",
    /*   4 Region */
    "Región",
    /*   5 Drag */
    "Dibujar región",
    /*   6 Active Window */
    "Ventana activa",
    /*   7 Window Control */
    "Ventana o control",
    /*   8 WebBrowser */
    "Página web",
    /*   9 Color Picker */
    "Selector de color",
    /*  10 SaveTo */
    "Destino",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Portapapeles",
    /*  13 Upload Pixhold */
    "Subir a Pixhold",
    /*  14 Printer */
    "Impresora",
    /*  15 Open Folder */
    "Abrir carpeta",
    /*  16 Made by Dunmerenet */
    "Desarrollado por Dunmerenet",
    /*  17 Hotkey setting */
    "Configurar tecla de acceso rápido",
    /*  18 Sequence #1 */
    "Secuencia #1",
    /*  19 Sequence #2 */
    "Secuencia #2",
    /*  20 DateTime */
    "Fecha y hora",
    /*  21 Include sound */
    "Incluir audio",
    /*  22 Logging */
    "Registro de actividad",
    /*  23 With Clipboard */
    "Copiar también al Portapapeles",
    /*  24 Capture Sound */
    "Sonido de captura",
    /*  25 None */
    "Ninguno",
    /*  26 Before capture */
    "Antes de capturar",
    /*  27 After capture */
    "Después de capturar",
    /*  28 Mouse cursor */
    "Incluir puntero del mouse",
    /*  29 Run on system start */
    "Iniciar con Windows",
    /*  30 Quit */
    "Salir",
    /*  31 OK */
    "Aceptar",
    /*  32 Cancel */
    "Cancelar",
    /*  33 Select folder */
    "Seleccionar carpeta",
    /*  34 OK */
    "Seleccionar",
    /*  35 Are you sure you want to quit? */
    "¿Seguro que quieres salir?",
    /*  36 Uploading. */
    "Subiendo…",
    /*  37 Image upload failed. */
    "No se pudo subir la imagen.",
    /*  38 Non capable capture region. */
    "Este modo de captura no está disponible para este destino.",
    /*  39 Setting */
    "Configuración",
    /*  40 Using shortcut keys in another program. */
    "Otro programa ya está usando la tecla de acceso rápido.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "La función de captura no funciona porque no se pudo configurar la tecla de acceso rápido.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Un programa desconocido está usando la tecla de acceso rápido.\n\nElige otra tecla de acceso rápido.",
    /*  43 Presets */
    "Preajustes",
    /*  44 Add */
    "Agregar",
    /*  45 Current size */
    "Tamaño actual",
    /*  46 Width */
    "Ancho",
    /*  47 Height */
    "Alto",
    /*  48 Capture failed. */
    "No se pudo realizar la captura.",
    /*  49 \"%s\" file not found. */
    "\"%s\": no se encontró el archivo.",
    /*  50 Limit recording time */
    "Duración máxima de grabación",
    /*  51 Unlimited */
    "Sin límite",
    /*  52 30 minutes */
    "30 minutos",
    /*  53 1 hour */
    "1 hora",
    /*  54 2 hours */
    "2 horas",
    /*  55 4 hours */
    "4 horas",
    /*  56 Floating */
    "Ventana flotante",
    /*  57 A program preventing clipboard usage is running. */
    "Otro programa está bloqueando el Portapapeles.",
    /*  58 Format */
    "Formato",
    /*  59 Save Image */
    "Guardar imagen",
    /*  60 Delete Floating */
    "Cerrar ventana flotante",
    /*  61 Delete All Floating */
    "Cerrar todas las ventanas flotantes",
    /*  62 Web page capture is not available. */
    "La captura de páginas web no está disponible.",
    /*  63 Failed to select a folder. */
    "No se pudo seleccionar la carpeta.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "No está instalado Microsoft Edge ni Google Chrome.",
    /*  65 Browser executable not found. */
    "No se encontró el ejecutable del navegador.",
    /*  66 Failed to launch the browser. */
    "No se pudo iniciar el navegador.",
    /*  67 Failed to connect to the browser. */
    "No se pudo conectar con el navegador.",
    /*  68 The browser is not connected. */
    "El navegador no está conectado.",
    /*  69 A capture is already in progress. */
    "Ya hay una captura en curso.",
    /*  70 No page tab to capture. */
    "No hay ninguna pestaña con una página para capturar.",
    /*  71 No visible tab found. */
    "No se encontró ninguna pestaña visible.",
    /*  72 Capture timed out. */
    "Se agotó el tiempo de espera de la captura.",
    /*  73 The page is too large to capture. */
    "La página es demasiado grande para capturarla.",
    /*  74 Screenshot data was not received. */
    "No se recibieron los datos de la captura.",
    /*  75 Failed to process the browser response. */
    "No se pudo procesar la respuesta del navegador.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "Falta libwebp.dll, necesario para guardar en formato WebP.",
    /*  77 Cannot load libwebp.dll. */
    "No se puede cargar libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "El archivo libwebp.dll está dañado o su versión no es compatible.",
    /*  79 The image to save is empty. */
    "La imagen que se va a guardar está vacía.",
    /*  80 Cannot read the image data. */
    "No se pueden leer los datos de la imagen.",
    /*  81 WebP encoding failed. */
    "Error de codificación WebP.",
    /*  82 Cannot start recording. */
    "No se puede iniciar la grabación.",
    /*  83 No text recognition language is available. */
    "No hay ningún idioma de reconocimiento de texto disponible.",
    /*  84 Cannot read the screen. */
    "No se puede leer la pantalla.",
    /*  85 Copy */
    "Copiar",
    /*  86 Delete */
    "Eliminar",
    /*  87 Recording */
    "Grabando",
    /*  88 Recording is in progress. */
    "Hay una grabación en curso.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Un antivirus defectuoso o un programa malicioso ha bloqueado el inicio automático con Windows.",
    /*  90 GIF(Video) */
    "GIF (vídeo)",
    /*  91 WebP(Video) */
    "WebP (vídeo)",
    /*  92 Animation frame rate */
    "Velocidad de fotogramas de la animación",
    /*  93 Cannot continue recording. */
    "No se puede continuar la grabación.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "No se encontró ningún codificador H.264.\n\nInstala el Media Feature Pack.",
    /*  95 Capture */
    "Captura",
    /*  96 Quality */
    "Calidad",
    /*  97 Text recognition language */
    "Idioma de reconocimiento de texto",
    /*  98 Set Folder */
    "Elegir carpeta",
    /*  99 Settings */
    "Configuración",
    /* 100 General */
    "General",
    /* 101 Recording */
    "Grabación",
    /* 102 Language */
    "Idioma",
    /* 103 File name */
    "Nombre de archivo",
    /* 104 Hotkey */
    "Tecla de acceso rápido",
    /* 105 Reset */
    "Restablecer",
    /* 106 Press a key */
    "Pulse una tecla",
    /* 107 Area window color */
    "Color del marco de la región",
};

}  // namespace zm::i18n
