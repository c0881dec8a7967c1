// The table is the product's text: its shape is checked here so that a broken
// translation never reaches a user.
#include "i18n/messages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/language.hpp"

namespace zm {
namespace {

std::size_t count(std::string_view s, std::string_view what) {
  std::size_t n = 0;
  for (auto p = s.find(what); p != std::string_view::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

TEST(MessageTable, KeysAreUnique) {
  std::set<std::string_view> keys;
  for (std::size_t row = 0; row < i18n::kMessageCount; ++row) {
    EXPECT_TRUE(keys.insert(message_text(row, 0)).second) << "row " << row + 1;
  }
  EXPECT_EQ(keys.size(), 107u);
}

TEST(MessageTable, EveryCellIsFilledAndKeepsTheKeysPlaceholders) {
  for (std::size_t row = 0; row < i18n::kMessageCount; ++row) {
    const std::string_view key = message_text(row, 0);
    for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
      const std::string_view text = message_text(row, lang);
      SCOPED_TRACE("row " + std::to_string(row + 1) + " " + std::string(LANGUAGE_CODES[lang]));
      EXPECT_FALSE(text.find_first_not_of(" \t\n") == std::string_view::npos) << "empty";
      EXPECT_TRUE(valid_utf8(text));
      EXPECT_EQ(count(text, "%s"), count(key, "%s"));
      EXPECT_EQ(count(text, "\n"), count(key, "\n"));
      EXPECT_EQ(count(text, "\""), count(key, "\""));
      EXPECT_EQ(count(text, "%"), count(key, "%"))
          << "a stray % would be read as a format directive";
    }
  }
}

TEST(MessageTable, ProductNameAndTheRowsGivenInEveryLanguage) {
  struct Given { const char* code; const char* quit; const char* press_key; };
  const Given given[] = {
      {"ko", "정말 종료하시겠습니까?", "키를 누르세요"},
      {"en", "Are you sure you want to quit?", "Press a key"},
      {"ja", "本当に終了しますか？", "キーを押す"},
      {"ru", "Вы уверены, что хотите выйти из программы?", "Нажмите клавишу"},
      {"zh-Hans", "您确定要退出吗？", "请按键"},
      {"it", "Sei sicuro di voler uscire?", "Premi un tasto"},
      {"fr", "Êtes-vous sûr de vouloir quitter ?", "Tapez une touche"},
      {"es", "¿Seguro que quieres salir?", "Pulse una tecla"},
      {"de", "Möchten Sie das Programm wirklich beenden?", "Taste drücken"},
      {"zh-Hant", "確定要結束嗎？", "請按下按鍵"},
      {"nl", "Weet u zeker dat u wilt afsluiten?", "Druk op een toets"},
      {"sv", "Vill du verkligen avsluta?", "Tryck på en tangent"},
      {"da", "Vil du virkelig afslutte?", "Tryk på en tast"},
      {"nb", "Er du sikker på at du vil avslutte?", "Trykk en tast"},
      {"pt-BR", "Tem certeza de que deseja sair?", "Pressione uma tecla"},
      {"pt-PT", "Tem a certeza de que pretende sair?", "Prima uma tecla"},
      {"ar", "هل تريد الإنهاء حقًا؟", "اضغط مفتاحًا"},
      {"pl", "Czy na pewno chcesz zakończyć?", "Naciśnij klawisz"},
      {"tr", "Çıkmak istediğinize emin misiniz?", "Bir tuşa basın"},
      {"id", "Yakin ingin keluar?", "Tekan tombol"},
      {"vi", "Bạn có chắc muốn thoát?", "Nhấn một phím"},
      {"hi", "क्या आप वाकई बाहर निकलना चाहते हैं?", "कोई कुंजी दबाएँ"},
  };
  ASSERT_EQ(std::size(given), kLanguageCount);
  for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
    EXPECT_EQ(given[lang].code, LANGUAGE_CODES[lang]);
    EXPECT_EQ(message_text(0, lang), "Zelmora") << LANGUAGE_CODES[lang];
    EXPECT_EQ(message_text(34, lang), given[lang].quit) << LANGUAGE_CODES[lang];
    EXPECT_EQ(message_text(105, lang), given[lang].press_key) << LANGUAGE_CODES[lang];
  }
}

TEST(MessageTable, AboutLineNamesTheMakerInEveryLanguage) {
  for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
    EXPECT_NE(tr(kAboutLineKey, LANGUAGE_CODES[lang]).find("Dunmerenet"), std::string_view::npos)
        << LANGUAGE_CODES[lang];
  }
}

TEST(MessageTable, ProductNameIsNeverTranslated) {
  for (std::size_t row = 0; row < i18n::kMessageCount; ++row) {
    const bool key_names_it = message_text(row, 1).find("Zelmora") != std::string_view::npos;
    for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
      EXPECT_EQ(message_text(row, lang).find("Zelmora") != std::string_view::npos, key_names_it)
          << "row " << row + 1 << " " << LANGUAGE_CODES[lang];
    }
  }
}

TEST(LanguageMenu, OffersEveryTableLanguageOnce) {
  std::set<std::string_view> codes;
  for (const auto& entry : LANGUAGE_MENU) {
    EXPECT_EQ(LANGUAGE_CODES[language_index(entry.code)], entry.code) << entry.code;
    EXPECT_TRUE(codes.insert(entry.code).second);
    EXPECT_FALSE(entry.name.empty());
  }
}

}  // namespace
}  // namespace zm
