#include "mainwindow/LevelMeter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tonvale {

namespace {

    // The grille as the skin's artwork draws it, in window pixels: 4 rows, every other one half
    // a hole to the right, holes 5.5 pixels apart and none right of x = 54.
    constexpr int rows = 4;
    constexpr int columns = 16;
    constexpr double firstX = 12.5, columnStep = 2.75, firstY = 200.5, rowStep = 5, lastX = 54;

    // A column is the holes at one x: even rows give the even columns, odd rows the odd ones.
    double columnX(int column)
    {
        return firstX + column * columnStep;
    }

    // The level at which a column lights.
    double columnDb(int column)
    {
        return LevelMeter::floorDb * (1.0 - double(column + 1) / columns);
    }

    QColor litColour(int column)
    {
        const double db = columnDb(column);
        if (db < -12)
            return { 96, 214, 128 };
        if (db < -3)
            return { 246, 190, 64 };
        return { 238, 64, 64 };
    }

} // namespace

LevelMeter::LevelMeter(QWidget* skin)
    : QProgressBar(skin)
    , m_dbfs(-std::numeric_limits<double>::infinity())
{
    setGeometry(place);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setRange(floorDb, 0);
    setValue(floorDb);
    setTextVisible(false);
    setAccessibleName(QStringLiteral("Input level"));
    setAccessibleDescription(QStringLiteral("%1 dBFS").arg(floorDb));
}

int LevelMeter::litColumns() const
{
    int lit = 0;
    while (lit < columns && m_dbfs >= columnDb(lit))
        ++lit;
    return lit;
}

void LevelMeter::showLevel(double dbfs, bool clipping)
{
    const int before = litColumns();
    const bool wasClipping = m_clipping;
    m_dbfs = dbfs;
    m_clipping = clipping;
    const int shown = std::isfinite(dbfs) ? std::clamp(int(std::lround(dbfs)), floorDb, 0) : floorDb;
    if (shown != value() || clipping != wasClipping) {
        setAccessibleDescription(
            QStringLiteral("%1 dBFS%2").arg(shown).arg(clipping ? QStringLiteral(", clipping") : QString()));
        setValue(shown);
    }
    if (litColumns() != before || clipping != wasClipping)
        update();
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    const int lit = litColumns();
    if (lit == 0 && !m_clipping)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-pos());
    p.setPen(Qt::NoPen);
    for (int column = 0; column < columns; ++column) {
        const bool mark = m_clipping && column >= columns - 2;
        if (column >= lit && !mark)
            continue;
        const QColor colour = mark ? QColor(255, 40, 40) : litColour(column);
        const double x = columnX(column);
        if (x > lastX)
            break;
        for (int row = column % 2; row < rows; row += 2) {
            const QPointF hole(x, firstY + row * rowStep);
            QColor glow = colour;
            glow.setAlpha(70);
            p.setBrush(glow);
            p.drawEllipse(hole, 2.4, 2.4);
            p.setBrush(colour);
            p.drawEllipse(hole, 1.4, 1.4);
        }
    }
}

} // namespace tonvale
