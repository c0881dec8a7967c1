#include "i18n/messages.hpp"

namespace zm {
namespace i18n {
extern const MessageColumn kColumn_ko, kColumn_en, kColumn_ja, kColumn_ru, kColumn_zh_Hans, kColumn_it,
    kColumn_fr, kColumn_es, kColumn_de, kColumn_zh_Hant, kColumn_nl, kColumn_sv, kColumn_da, kColumn_nb,
    kColumn_pt_BR, kColumn_pt_PT, kColumn_ar, kColumn_pl, kColumn_tr, kColumn_id, kColumn_vi, kColumn_hi;
}  // namespace i18n

namespace {

// In LANGUAGE_CODES order.
const std::array<const i18n::MessageColumn*, kLanguageCount> kTable = {
    &i18n::kColumn_ko, &i18n::kColumn_en, &i18n::kColumn_ja, &i18n::kColumn_ru, &i18n::kColumn_zh_Hans,
    &i18n::kColumn_it, &i18n::kColumn_fr, &i18n::kColumn_es, &i18n::kColumn_de, &i18n::kColumn_zh_Hant,
    &i18n::kColumn_nl, &i18n::kColumn_sv, &i18n::kColumn_da, &i18n::kColumn_nb, &i18n::kColumn_pt_BR,
    &i18n::kColumn_pt_PT, &i18n::kColumn_ar, &i18n::kColumn_pl, &i18n::kColumn_tr, &i18n::kColumn_id,
    &i18n::kColumn_vi, &i18n::kColumn_hi,
};

}  // namespace

std::string_view message_text(std::size_t row, std::size_t language) {
  if (row >= i18n::kMessageCount || language >= kLanguageCount) return {};
  const char* text = (*kTable[language])[row];
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace zm
