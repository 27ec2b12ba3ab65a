// The shipped texts in every language a player can pick: a translation that lost a field shows
// "{count}" or drops the number, one that lost or broke a markup tag shows the tag as typed or
// the wrong words in bold, and a missing text falls back to English in the middle of a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "config/localization.h"
#include "core/build_paths.h"
#include "ui/foundation/messagebox_markup.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
namespace markup = quelvar::ui::markup;

ordered_json shipped(const char* name) {
    std::ifstream in(fs::path(quelvar::build_paths::source_dir()) / "assets" / name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return in.is_open() ? ordered_json::parse(in) : ordered_json::object();
}

std::multiset<std::string> fields_of(const QString& text) {
    static const QRegularExpression field(QStringLiteral(R"((?<!\{)\{([A-Za-z0-9_]+)\}(?!\}))"));
    std::multiset<std::string> found;
    for (auto it = field.globalMatch(text); it.hasNext();) found.insert(it.next().captured(1).toStdString());
    return found;
}

std::vector<std::string> tags_of(const QString& text) {
    static const QRegularExpression tag(QStringLiteral(R"(</?[A-Za-z_]+/?>)"));
    std::vector<std::string> found;
    for (auto it = tag.globalMatch(text); it.hasNext();) found.push_back(it.next().captured(0).toStdString());
    return found;
}

// What the message boxes make of a text: its formatted runs' styles in order, and whether any
// run still shows a tag as typed.
struct Reading {
    std::vector<markup::RunStyle> styles;
    bool tag_shown = false;
};

Reading read_markup(const QString& text) {
    static const QRegularExpression known_tag(QStringLiteral(R"(</?(b|i|accent|accent_bold|bullet)/?>)"));
    Reading reading;
    for (const auto& run : markup::parse_markup(text)) {
        if (run.style != markup::RunStyle::plain) reading.styles.push_back(run.style);
        reading.tag_shown = reading.tag_shown || known_tag.match(run.text).hasMatch();
    }
    return reading;
}

std::vector<std::string> supported_codes() {
    std::vector<std::string> codes;
    for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) codes.emplace_back(code);
    return codes;
}

TEST(ShippedTranslations, EveryLanguageHasEveryTextWithItsFieldsAndMarkup) {
    const ordered_json document = shipped("localization.json");
    const ordered_json& english = document.at("en");
    ASSERT_GT(english.size(), 500u);
    for (const std::string& code : supported_codes()) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(document.contains(code) && document.at(code).is_object()) << "no texts for this language";
        const ordered_json& texts = document.at(code);
        std::vector<std::string> missing, extra;
        for (const auto& [key, source] : english.items()) {
            const auto found = texts.find(key);
            if (found == texts.end() || !found->is_string() || QString::fromStdString(found->get<std::string>()).trimmed().isEmpty()) {
                missing.push_back(key);
                continue;
            }
            SCOPED_TRACE(key);
            const QString theirs = QString::fromStdString(found->get<std::string>());
            const QString ours = QString::fromStdString(source.get<std::string>());
            EXPECT_EQ(fields_of(theirs), fields_of(ours));
            std::vector<std::string> their_tags = tags_of(theirs), our_tags = tags_of(ours);
            std::sort(their_tags.begin(), their_tags.end());
            std::sort(our_tags.begin(), our_tags.end());
            EXPECT_EQ(their_tags, our_tags);
            const Reading their_reading = read_markup(theirs), our_reading = read_markup(ours);
            EXPECT_FALSE(their_reading.tag_shown) << theirs.toStdString();
            EXPECT_EQ(their_reading.styles.size(), our_reading.styles.size()) << theirs.toStdString();
        }
        for (const auto& [key, text] : texts.items()) {
            if (!english.contains(key)) extra.push_back(key);
        }
        EXPECT_TRUE(missing.empty()) << missing.size() << " texts missing or empty, first " << missing.front();
        EXPECT_TRUE(extra.empty()) << "keys English does not have: " << ::testing::PrintToString(extra);
    }
    EXPECT_EQ(document.size(), quelvar::config::SUPPORTED_LOCALES.size()) << "a language no one can pick";
}

namespace shipped_translations_test {

// Whether `word` stands in `text` as a word of its own, whatever its case.
bool has_word(const std::string& text, const std::string& word) {
    const QRegularExpression pattern(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(QString::fromStdString(word)) +
                                         QStringLiteral("(?!\\w)"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

}  // namespace shipped_translations_test

// Labels a player reads side by side, where one must not read as the other: the spin beside the
// buttons that start a tournament or a race, and Cancel beside the box that ends the runs under
// way (a title or button holding Cancel's word reads as "cancel" and ends them).
TEST(TranslationsFault, LabelsSideBySideReadApart) {
    struct Pair {
        const char* word_of;  // the label whose whole text must not stand in the other
        const char* not_in;
    };
    const std::vector<Pair> pairs = {
        {"btn_roll", "btn_start_tour"},
        {"btn_roll", "btn_coop_start_tournament"},
        {"btn_roll", "btn_start_race"},
        {"high_stakes_spin", "high_stakes_start"},
        {"btn_cancel", "custom_whitelist_confirm_abandon_btn"},
        {"btn_cancel", "custom_whitelist_confirm_abandon_title"},
    };
    const ordered_json document = shipped("localization.json");
    for (const std::string& code : supported_codes()) {
        const ordered_json& texts = document.value(code, ordered_json::object());
        for (const auto& pair : pairs) {
            const std::string word = texts.value(pair.word_of, std::string()), other = texts.value(pair.not_in, std::string());
            EXPECT_FALSE(shipped_translations_test::has_word(other, word))
                << code << ": " << pair.not_in << " \"" << other << "\" reads as " << pair.word_of << " \"" << word << "\"";
        }
    }
}

// The Portuguese texts are European Portuguese, as most of them always were: none of the words
// that only the Brazilian form uses, in the program's texts or in the draw's comments.
TEST(TranslationsFault, PortugueseKeepsOneFormThroughout) {
    static const QRegularExpression brazilian(
        QStringLiteral(R"((?<!\w)(arquivos?|downloads?|baixar|você|telas?|usuários?|registros?|salvar|)"
                       R"(vincul\w*|desvincul\w*|grids?|equipes?|câmeras?|gerenciar)(?!\w)|)"
                       R"((^|[.!?:]\s+)(Seu|Sua|Seus|Suas|Meu|Minha|Meus|Minhas)\s)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    std::vector<std::string> found;
    const auto check = [&](const std::string& where, const std::string& text) {
        const auto match = brazilian.match(QString::fromStdString(text));
        if (match.hasMatch()) found.push_back(where + ": \"" + match.captured(0).trimmed().toStdString() + "\" in " + text);
    };
    const ordered_json document = shipped("localization.json");
    for (const auto& [key, text] : document.at("pt").items()) check(key, text.get<std::string>());
    const ordered_json comments = shipped("gacha_comments.json");
    for (const auto& [bucket, grades] : comments.items()) {
        for (const auto& [grade, entries] : grades.items()) {
            for (const auto& entry : entries) check(bucket + ":" + grade, entry.value("pt", std::string()));
        }
    }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(ShippedTranslations, TheSettingsOfferEveryLanguageByItsOwnName) {
    const auto offered = quelvar::config::get_available_locales(shipped("localization.json"));
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) expected.emplace_back(code, name);
    EXPECT_EQ(offered, expected);
}

TEST(ShippedTranslations, EveryDrawHasACommentInEveryLanguage) {
    const ordered_json comments = shipped("gacha_comments.json");
    for (const char* bucket : {"single", "multi_progress", "multi_final"}) {
        for (const char* grade : {"very_bad", "bad", "normal", "good", "best"}) {
            SCOPED_TRACE(std::string(bucket) + ":" + grade);
            ASSERT_TRUE(comments.contains(bucket) && comments.at(bucket).contains(grade));
            for (const auto& entry : comments.at(bucket).at(grade)) {
                SCOPED_TRACE(entry.value("en", std::string()));
                for (const std::string& code : supported_codes()) {
                    const std::string line = entry.value(code, std::string());
                    EXPECT_FALSE(QString::fromStdString(line).trimmed().isEmpty()) << "no " << code << " line";
                    EXPECT_TRUE(tags_of(QString::fromStdString(line)).empty()) << code << ": " << line;
                }
            }
        }
    }
}

}  // namespace
