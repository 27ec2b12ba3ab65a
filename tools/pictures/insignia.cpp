// The insignia medals of the profile's medal strip: for each slot a silver and a gold medal and
// the dark, recessed disc of a slot not yet earned, each with the slot's emblem.
#include <string>
#include <string_view>

#include <QLinearGradient>
#include <QRadialGradient>

#include "families.h"
#include "services/profile/insignia.h"

namespace quelvar::pictures {
namespace {

// Native side of every medal: the strip shows them at 40 logical pixels, so this stays sharp
// up to a UI scale of 1.6 on a display of twice the density.
constexpr int kSide = 128;
constexpr QPointF kCentre(64, 64);

struct Metal {
    QColor light;
    QColor mid;
    QColor dark;
    QColor ink;  // the emblem struck into the face
    bool polished;
};

const Metal kGold{QColor("#fff1a8"), QColor("#e3b43c"), QColor("#8a6210"), QColor("#6b4a05"), true};
const Metal kSilver{QColor("#ffffff"), QColor("#c6c9ce"), QColor("#6d7178"), QColor("#474b52"), true};
const Metal kEmpty{QColor("#4a4a4a"), QColor("#303030"), QColor("#202020"), QColor("#5c5c5c"), false};

enum class Emblem { Mortarboard, Chip, Bracket, Star };

// A slot's emblem: the academy's cap, the high stakes' chip, the knockout's bracket, and the
// achievements' star for any other slot.
Emblem emblem_of(std::string_view slot) {
    if (slot == "academy") return Emblem::Mortarboard;
    if (slot == "high_stakes") return Emblem::Chip;
    if (slot == "knockout") return Emblem::Bracket;
    return Emblem::Star;
}

// An emblem as one filled shape, so that it can be painted twice: once as the light edge of the
// stamp and once in the ink.
QPainterPath emblem_path(Emblem emblem) {
    QPainterPathStroker thick;
    thick.setCapStyle(Qt::RoundCap);
    thick.setJoinStyle(Qt::RoundJoin);
    QPainterPath path;
    switch (emblem) {
        case Emblem::Mortarboard: {
            QPainterPath cap;
            cap.moveTo(42, 60);
            cap.lineTo(42, 76);
            cap.cubicTo(50, 87, 78, 87, 86, 76);
            cap.lineTo(86, 60);
            cap.lineTo(64, 69);
            cap.closeSubpath();
            const QPainterPath board = polyline({{64, 36}, {102, 51}, {64, 66}, {26, 51}}, true);
            // A narrow gap between the board and the cap keeps them two shapes.
            thick.setWidth(6);
            path = cap.subtracted(thick.createStroke(board)).united(board);
            const QPainterPath cord = polyline({{64, 51}, {92, 58}, {92, 78}}, false);
            thick.setWidth(3.5);
            path = path.united(thick.createStroke(cord));
            QPainterPath tassel;
            tassel.addRoundedRect(QRectF(88, 76, 8, 13), 3, 3);
            path = path.united(tassel);
            break;
        }
        case Emblem::Chip: {
            path = circle_path(kCentre, 30).subtracted(circle_path(kCentre, 20));
            for (int i = 0; i < 8; ++i) {
                QPainterPath notch;
                notch.addRect(QRectF(-4.5, -31, 9, 12));
                QTransform turn;
                turn.translate(kCentre.x(), kCentre.y());
                turn.rotate(i * 45.0 + 22.5);
                path = path.subtracted(turn.map(notch));
            }
            const QPainterPath diamond = polyline({{64, 49}, {76, 64}, {64, 79}, {52, 64}}, true);
            path = path.united(diamond);
            break;
        }
        case Emblem::Bracket: {
            QPainterPath lines;
            for (const double top : {40.0, 68.0}) {
                lines.moveTo(31, top);
                lines.lineTo(48, top);
                lines.lineTo(48, top + 18);
                lines.lineTo(31, top + 18);
                lines.moveTo(48, top + 9);
                lines.lineTo(65, top + 9);
            }
            lines.moveTo(65, 49);
            lines.lineTo(65, 77);
            lines.moveTo(65, 63);
            lines.lineTo(77, 63);
            thick.setWidth(5.5);
            path = thick.createStroke(lines).united(star_path({88, 64}, 13, 5.5));
            break;
        }
        case Emblem::Star: path = star_path({64, 67}, 33, 14); break;
    }
    return path.simplified();
}

QImage medal(const Metal& metal, Emblem emblem) {
    QImage image = blank_canvas(kSide);
    QPainter painter(&image);
    smooth(painter);

    // The rim, lit from the upper left; the face inside it lit the other way, which sinks it.
    QLinearGradient rim(QPointF(16, 10), QPointF(112, 118));
    rim.setColorAt(0.0, metal.light);
    rim.setColorAt(0.5, metal.mid);
    rim.setColorAt(1.0, metal.dark);
    painter.fillPath(circle_path(kCentre, 59), rim);
    stroke(painter, circle_path(kCentre, 59), darker_by(metal.dark, 0.45), 2.5);

    QLinearGradient face(QPointF(24, 20), QPointF(104, 108));
    face.setColorAt(0.0, mix(metal.mid, metal.dark, 0.35));
    face.setColorAt(1.0, mix(metal.mid, metal.light, 0.45));
    painter.fillPath(circle_path(kCentre, 49), face);
    stroke(painter, circle_path(kCentre, 49), with_alpha(darker_by(metal.dark, 0.3), 170), 2);
    stroke(painter, circle_path(kCentre, 44), with_alpha(metal.dark, 110), 1.5);

    // The emblem: a light edge below and right of it, then the ink.
    const QPainterPath shape = emblem_path(emblem);
    painter.fillPath(shape.translated(1.6, 1.6), with_alpha(metal.light, metal.polished ? 200 : 70));
    painter.fillPath(shape, metal.ink);

    if (metal.polished) {
        QRadialGradient shine(QPointF(44, 38), 62);
        shine.setColorAt(0.0, with_alpha(Qt::white, 120));
        shine.setColorAt(1.0, with_alpha(Qt::white, 0));
        painter.fillPath(circle_path(kCentre, 58), shine);
    }
    painter.end();
    return image;
}

}  // namespace

void draw_insignia(PictureSink& sink) {
    // The program's own table names the files, so a medal it asks for is never left undrawn.
    for (const profile::MedalIcons& slot : profile::MEDAL_ICONS) {
        const Emblem emblem = emblem_of(slot.slot);
        sink.save("insignia/" + std::string(slot.gold) + ".png", medal(kGold, emblem));
        sink.save("insignia/" + std::string(slot.silver) + ".png", medal(kSilver, emblem));
        sink.save("insignia/" + std::string(slot.empty) + ".png", medal(kEmpty, emblem));
    }
}

}  // namespace quelvar::pictures
