#include "i18n/language.hpp"

#include <gtest/gtest.h>

#include "text/utf16.hpp"

namespace zm {
namespace {

std::vector<std::u16string> args_of(std::initializer_list<std::string_view> args) {
  std::vector<std::u16string> out;
  for (auto a : args) out.push_back(utf8_to_utf16(a));
  return out;
}

UserLocaleFn locale(std::optional<std::string> name) {
  return [name]() -> std::optional<std::u16string> {
    if (!name) return std::nullopt;
    return utf8_to_utf16(*name);
  };
}

TEST(ResolveLanguage, MapsLocaleNamesToTableLanguages) {
  struct Case { const char* locale; const char* code; };
  const Case cases[] = {
      {"zh-TW", "zh-Hant"}, {"zh-Hant-TW", "zh-Hant"}, {"zh_HK", "zh-Hant"}, {"ZH-mo", "zh-Hant"},
      {"zh-CN", "zh-Hans"}, {"zh", "zh-Hans"}, {"zh-SG", "zh-Hans"}, {"zh-Hans-HK", "zh-Hant"},
      {"pt-PT", "pt-PT"}, {"pt", "pt-BR"}, {"pt-BR", "pt-BR"}, {"pt-AO", "pt-BR"},
      {"nn-NO", "nb"}, {"no", "nb"}, {"nb-NO", "nb"}, {"in-ID", "id"},
      {"fil-PH", "en"}, {"english", "en"}, {"", "en"}, {"  KO-kr  ", "ko"},
      {"de-AT", "de"}, {"fr_CA", "fr"}, {"ar-SA", "ar"}, {"hi-IN", "hi"}, {"xx", "en"},
      {"-", "en"}, {"__", "en"}, {"한국", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_language(args_of({"z.exe"}), "", locale(c.locale)), c.code) << '"' << c.locale << '"';
  }
}

TEST(ResolveLanguage, EveryTableCodeResolvesToItself) {
  for (auto code : LANGUAGE_CODES) {
    EXPECT_EQ(resolve_language(args_of({"z.exe"}), code, locale("ja-JP")), code);
  }
}

TEST(ResolveLanguage, SourcesInOrderArgumentThenStoredThenLocale) {
  const auto de = locale("de-DE");
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang", "ja"}), "de", de), "ja");
  EXPECT_EQ(resolve_language(args_of({"z.exe", "/start", "--lang", "pt_pt"}), "", de), "pt-PT");
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang"}), "fr", de), "fr") << "--lang as the last argument";
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang", "  "}), "fr", de), "fr") << "blank value";
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang", ""}), "", de), "de");
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang", "xx"}), "fr", de), "en") << "a usable value wins even if unlisted";
  EXPECT_EQ(resolve_language(args_of({"z.exe", "--lang", "", "--lang", "ja"}), "", de), "de")
      << "only the first --lang counts";
  EXPECT_EQ(resolve_language(args_of({"z.exe"}), "", de), "de");
  EXPECT_EQ(resolve_language(args_of({"z.exe"}), "", locale(std::nullopt)), "en") << "failing locale query";
  EXPECT_EQ(resolve_language(args_of({"z.exe"}), "", nullptr), "en");
}

TEST(ResolveLanguage, NonUnicodeArgumentFallsThrough) {
  auto args = args_of({"z.exe", "--lang"});
  args.push_back(std::u16string(u"ko") + char16_t(0xDC00));
  EXPECT_EQ(resolve_language(args, "sv", locale("de")), "sv");
}

TEST(Lookup, TrAndTitles) {
  EXPECT_EQ(tr("확인", "en"), "OK");
  EXPECT_EQ(tr("확인", "ko"), "확인");
  EXPECT_EQ(tr("정말 종료하시겠습니까?", "ja"), "本当に終了しますか？");
  EXPECT_EQ(tr("키를 누르세요", "xx"), "Press a key") << "unknown code reads English";
  EXPECT_EQ(tr("없는 키", "de"), "없는 키") << "missing key shows unchanged";
  EXPECT_EQ(tr("", "de"), "");
  EXPECT_EQ(tr_title("Zelmora", "ko"), "Zelmora");
  EXPECT_EQ(tr_title("설정", "ko"), "설정");
  EXPECT_EQ(tr_title("설정", "de"), "Setting") << "titles are Korean or English only";
  EXPECT_EQ(language_index("zh-hant"), 1u) << "codes compare case-sensitively";
  EXPECT_EQ(language_index("hi"), 21u);
}

TEST(TranslateError, TranslatesKeysAndLeavesFinishedTextAlone) {
  EXPECT_EQ(translate_error(ErrorText::key("확인"), "en"), "OK");
  EXPECT_EQ(translate_error(ErrorText::key("없는 키"), "en"), "없는 키") << "an unknown key shows as it is";
  // Finished text that happens to spell a key is still shown as given: a
  // system message is never looked up.
  EXPECT_EQ(translate_error(ErrorText::finished("확인"), "en"), "확인");
  EXPECT_EQ(translate_error(ErrorText::finished("C:\\x\nAccess is denied."), "de"), "C:\\x\nAccess is denied.");
}

TEST(LocalizeDocument, SubstitutesEscapesAndLeavesTheRest) {
  struct Case { const char* html; const char* code; const char* want; };
  const Case cases[] = {
      {"<b>{{확인}}</b>", "en", "<b>OK</b>"},
      {"<b>{{  확인 \t}}</b>", "en", "<b>OK</b>"},
      {"{{취소}}|{{확인}}", "ko", "취소|확인"},
      {"a {{모르는 <말>}} b", "en", "a 모르는 &lt;말&gt; b"},
      {"x {{확인", "en", "x {{확인"},
      {"{{확인}} then {{ unclosed", "en", "OK then {{ unclosed"},
      {"}} {{}} {", "en", "}}  {"},
      {"__FPS__ {{확인}}", "en", "__FPS__ OK"},
      {"<html lang=\"ar\">", "ar", "<html lang=\"ar\">"},
      {"<html>", "en", "<html>"},
      {"", "en", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(localize_document(c.html, c.code), c.want) << c.html << " / " << c.code;
  EXPECT_EQ(localize_document("<html><body>{{확인}}</body></html><html>", "ar"),
            "<html dir=\"rtl\"><body>" + html_escape(tr("확인", "ar")) + "</body></html><html dir=\"rtl\">");
}

TEST(TextDirection, OnlyArabicReadsRightToLeft) {
  for (const std::string_view code : LANGUAGE_CODES) {
    const bool want = code == "ar";
    EXPECT_EQ(right_to_left(code), want) << code;
    // Documents follow the same property as boxes and menus.
    EXPECT_EQ(localize_document("<html>", code), want ? "<html dir=\"rtl\">" : "<html>") << code;
  }
  // Unknown codes read as English; the comparison is exact.
  for (const std::string_view code : {"", "AR", "ar-SA", "he", "xx"}) {
    EXPECT_FALSE(right_to_left(code)) << code;
    EXPECT_EQ(localize_document("<html>", code), "<html>") << code;
  }
}

TEST(LocalizeDocument, TranslationsWithMarkupCharactersAreEscaped) {
  // Row 49 carries double quotes; no translation may break out of an attribute.
  const std::string doc = localize_document("<p title=\"{{\"%s\" 파일이 없습니다.}}\">", "en");
  EXPECT_EQ(doc, "<p title=\"&quot;%s&quot; file not found.\">");
  EXPECT_EQ(html_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
}

}  // namespace
}  // namespace zm
