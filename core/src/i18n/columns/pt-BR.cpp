// Portuguese (Brazil) texts of the message table, one per row, in row order.
// Each row translates the English text noted beside it.
#include "i18n/columns.hpp"

namespace zm::i18n {

extern const MessageColumn kColumn_pt_BR;
const MessageColumn kColumn_pt_BR = {
    /*   1 Zelmora */
    "Zelmora",
    /*   2 Capture */
    "Captura",
    /*   3 Full Screen */
    "Tela inteira",
    /*   4 Region */
    "Região",
    /*   5 Drag */
    "Desenhar região",
    /*   6 Active Window */
    "Janela ativa",
    /*   7 Window Control */
    "Janela ou controle",
    /*   8 WebBrowser */
    "Página da web",
    /*   9 Color Picker */
    "Seletor de cores",
    /*  10 SaveTo */
    "Destino",
    /*  11 MP4 */
    "MP4",
    /*  12 Clipboard */
    "Área de Transferência",
    /*  13 Upload Pixhold */
    "Enviar para o Pixhold",
    /*  14 Printer */
    "Impressora",
    /*  15 Open Folder */
    "Abrir pasta",
    /*  16 Made by Dunmerenet */
    "Desenvolvido por Dunmerenet",
    /*  17 Hotkey setting */
    "Configurar tecla de atalho",
    /*  18 Sequence #1 */
    "Sequência #1",
    /*  19 Sequence #2 */
    "Sequência #2",
    /*  20 DateTime */
    "Data e hora",
    /*  21 Include sound */
    "Incluir áudio",
    /*  22 Logging */
    "Registro em log",
    /*  23 With Clipboard */
    "Copiar também para a Área de Transferência",
    /*  24 Capture Sound */
    "Som de captura",
    /*  25 None */
    "Nenhum",
    /*  26 Before capture */
    "Antes da captura",
    /*  27 After capture */
    "Depois da captura",
    /*  28 Mouse cursor */
    "Incluir ponteiro do mouse",
    /*  29 Run on system start */
    "Iniciar com o Windows",
    /*  30 Quit */
    "Sair",
    /*  31 OK */
    "OK",
    /*  32 Cancel */
    "Cancelar",
    /*  33 Select folder */
    "Selecionar pasta",
    /*  34 OK */
    "Selecionar",
    /*  35 Are you sure you want to quit? */
    "Tem certeza de que deseja sair?",
    /*  36 Uploading. */
    "Enviando…",
    /*  37 Image upload failed. */
    "Falha ao enviar a imagem.",
    /*  38 Non capable capture region. */
    "Este modo de captura não está disponível para este destino.",
    /*  39 Setting */
    "Configurações",
    /*  40 Using shortcut keys in another program. */
    "A tecla de atalho já está sendo usada por outro programa.",
    /*  41 The capture function does not work because the shortcut key is not set. */
    "A função de captura não funciona porque não foi possível definir a tecla de atalho.",
    /*  42 An unknown program is using the shortcut key.\n\nPlease change the shortcut key. */
    "Um programa desconhecido está usando a tecla de atalho.\n\nEscolha outra tecla de atalho.",
    /*  43 Presets */
    "Predefinições",
    /*  44 Add */
    "Adicionar",
    /*  45 Current size */
    "Tamanho atual",
    /*  46 Width */
    "Largura",
    /*  47 Height */
    "Altura",
    /*  48 Capture failed. */
    "Falha na captura.",
    /*  49 \"%s\" file not found. */
    "\"%s\": arquivo não encontrado.",
    /*  50 Limit recording time */
    "Duração máxima da gravação",
    /*  51 Unlimited */
    "Sem limite",
    /*  52 30 minutes */
    "30 minutos",
    /*  53 1 hour */
    "1 hora",
    /*  54 2 hours */
    "2 horas",
    /*  55 4 hours */
    "4 horas",
    /*  56 Floating */
    "Janela flutuante",
    /*  57 A program preventing clipboard usage is running. */
    "Outro programa está bloqueando a Área de Transferência.",
    /*  58 Format */
    "Formato",
    /*  59 Save Image */
    "Salvar imagem",
    /*  60 Delete Floating */
    "Fechar janela flutuante",
    /*  61 Delete All Floating */
    "Fechar todas as janelas flutuantes",
    /*  62 Web page capture is not available. */
    "A captura de páginas da web não está disponível.",
    /*  63 Failed to select a folder. */
    "Não foi possível selecionar a pasta.",
    /*  64 Microsoft Edge or Google Chrome is not installed. */
    "Nem o Microsoft Edge nem o Google Chrome estão instalados.",
    /*  65 Browser executable not found. */
    "O executável do navegador não foi encontrado.",
    /*  66 Failed to launch the browser. */
    "Não foi possível iniciar o navegador.",
    /*  67 Failed to connect to the browser. */
    "Não foi possível conectar ao navegador.",
    /*  68 The browser is not connected. */
    "O navegador não está conectado.",
    /*  69 A capture is already in progress. */
    "Já existe uma captura em andamento.",
    /*  70 No page tab to capture. */
    "Não há nenhuma guia com uma página para capturar.",
    /*  71 No visible tab found. */
    "Nenhuma guia visível foi encontrada.",
    /*  72 Capture timed out. */
    "O tempo limite da captura se esgotou.",
    /*  73 The page is too large to capture. */
    "A página é grande demais para ser capturada.",
    /*  74 Screenshot data was not received. */
    "Os dados da captura não foram recebidos.",
    /*  75 Failed to process the browser response. */
    "Não foi possível processar a resposta do navegador.",
    /*  76 libwebp.dll, required for WebP saving, is missing. */
    "O arquivo libwebp.dll, necessário para salvar em WebP, não foi encontrado.",
    /*  77 Cannot load libwebp.dll. */
    "Não foi possível carregar o libwebp.dll.",
    /*  78 libwebp.dll is corrupted or an unsupported version. */
    "O arquivo libwebp.dll está corrompido ou é uma versão sem suporte.",
    /*  79 The image to save is empty. */
    "A imagem a ser salva está vazia.",
    /*  80 Cannot read the image data. */
    "Não foi possível ler os dados da imagem.",
    /*  81 WebP encoding failed. */
    "Falha na codificação WebP.",
    /*  82 Cannot start recording. */
    "Não foi possível iniciar a gravação.",
    /*  83 No text recognition language is available. */
    "Nenhum idioma de reconhecimento de texto está disponível.",
    /*  84 Cannot read the screen. */
    "Não foi possível ler a tela.",
    /*  85 Copy */
    "Copiar",
    /*  86 Delete */
    "Excluir",
    /*  87 Recording */
    "Gravando",
    /*  88 Recording is in progress. */
    "Há uma gravação em andamento.",
    /*  89 A faulty antivirus or malicious program blocked run on system start. */
    "Um antivírus com defeito ou um programa mal-intencionado bloqueou a inicialização automática com o Windows.",
    /*  90 GIF(Video) */
    "GIF (vídeo)",
    /*  91 WebP(Video) */
    "WebP (vídeo)",
    /*  92 Animation frame rate */
    "Taxa de quadros da animação",
    /*  93 Cannot continue recording. */
    "Não foi possível continuar a gravação.",
    /*  94 No H.264 encoder was found.\n\nPlease install the Media Feature Pack. */
    "Nenhum codificador H.264 foi encontrado.\n\nInstale o Media Feature Pack.",
    /*  95 Capture */
    "Captura",
    /*  96 Quality */
    "Qualidade",
    /*  97 Text recognition language */
    "Idioma do reconhecimento de texto",
    /*  98 Set Folder */
    "Escolher pasta",
    /*  99 Settings */
    "Configurações",
    /* 100 General */
    "Geral",
    /* 101 Recording */
    "Gravação",
    /* 102 Language */
    "Idioma",
    /* 103 File name */
    "Nome do arquivo",
    /* 104 Hotkey */
    "Tecla de atalho",
    /* 105 Reset */
    "Redefinir",
    /* 106 Press a key */
    "Pressione uma tecla",
    /* 107 Area window color */
    "Cor da moldura da região",
};

}  // namespace zm::i18n
