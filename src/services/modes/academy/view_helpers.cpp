/*
 * Turns a nickname into at most two upper-case characters and computes the corner points of a
 * five-pointed star. The initials are cut by code point through the two local helpers, so a
 * surrogate pair stays whole. The star is pure arithmetic, and the only thing kept between calls
 * is one compiled pattern.
 */
#include "services/modes/academy/view_helpers.h"

#include <cmath>
#include <numbers>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

// The first character (a whole code point) of a word.
QString first_char(const QString& word) {
    if (word.isEmpty()) return {};
    return word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
}

// The first `n` code points of a text.
QString first_code_points(const QString& text, int n) {
    int at = 0;
    for (int taken = 0; taken < n && at < text.size(); ++taken) {
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    }
    return text.left(at);
}

}  // namespace

std::string get_academy_avatar_initials(const nlohmann::ordered_json& nickname) {
    const QString name = QString::fromStdString(read_as_text(nickname)).trimmed();
    if (name.isEmpty()) return "QV";
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Underscores count as blanks, so "max_power" gives two words and the initials MP.
    const QStringList words = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).split(blanks, Qt::SkipEmptyParts);
    QString initials;
    if (words.size() >= 2) {
        initials = (first_char(words[0]) + first_char(words[1])).toUpper();
    } else {
        // With fewer than two words, the letters and digits of the whole name are used, so "_max"
        // gives MA; a name without any falls back to its raw characters.
        QString kept;
        for (int q = 0; q < name.size(); ++q) {
            const bool pair = name.at(q).isHighSurrogate() && q + 1 < name.size();
            const char32_t code = pair ? QChar::surrogateToUcs4(name.at(q), name.at(q + 1)) : name.at(q).unicode();
            if (QChar::isLetterOrNumber(code)) kept += name.mid(q, pair ? 2 : 1);
            if (pair) ++q;
        }
        initials = first_code_points(kept.isEmpty() ? name : kept, 2).toUpper();
    }
    // Upper-casing can lengthen the text, as ß becomes SS, so the result is cut to two again.
    return first_code_points(initials, 2).toStdString();
}

std::vector<std::pair<double, double>> build_star_polygon_points(double center_x, double center_y, double outer_radius,
                                                                 double inner_radius) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from -90: i = 0 lands at (center_x, center_y - outer_radius).
        const double angle = (-90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const double radius = i % 2 == 0 ? outer_radius : inner_radius;
        points.emplace_back(center_x + std::cos(angle) * radius, center_y + std::sin(angle) * radius);
    }
    return points;
}

}  // namespace quelvar::academy
