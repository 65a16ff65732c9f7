// The level meter's drawing on the grille and the progress bar a screen reader finds in it.
#include "mainwindow/LevelMeter.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tonvale {

namespace {

    // The grille as the skin's artwork draws it, in window pixels: 4 rows, every other one half
    // a hole to the right, holes 5.5 pixels apart and none right of x = 54.
    constexpr int rows = 4;
    // The last column, 15, lies at 12.5 + 15 x 2.75 = 53.75, just inside lastX; a seventeenth
    // would fall at 56.5.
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
        // Thresholds rise in equal steps of 3.75 dB: column 0 lights at -56.25, column 15 only at
        // 0.
        return LevelMeter::floorDb * (1.0 - double(column + 1) / columns);
    }

    QColor litColour(int column)
    {
        // The colour belongs to the column, not to the current level: columns 0 to 11 (up to -15
        // dB) are green, 12 to 14 (-11.25 to -3.75) amber, and 15 red.
        const double db = columnDb(column);
        if (db < -12)
            return { 96, 214, 128 };
        if (db < -3)
            return { 246, 190, 64 };
        return { 238, 64, 64 };
    }

    // A read-only progress bar, without QProgressBar's repaint on every new value.
    class AccessibleLevelMeter : public QAccessibleWidget, public QAccessibleValueInterface {
    public:
        explicit AccessibleLevelMeter(LevelMeter* meter)
            : QAccessibleWidget(meter, QAccessible::ProgressBar)
        {
        }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            // Qt reaches the value methods only through this cast; without it the bar would have a
            // role but no readable value.
            if (type == QAccessible::ValueInterface)
                return static_cast<QAccessibleValueInterface*>(this);
            return QAccessibleWidget::interface_cast(type);
        }

        QVariant currentValue() const override { return static_cast<LevelMeter*>(widget())->value(); }
        void setCurrentValue(const QVariant&) override { }
        QVariant maximumValue() const override { return 0; }
        QVariant minimumValue() const override { return LevelMeter::floorDb; }
        QVariant minimumStepSize() const override { return 1; }
    };

    QAccessibleInterface* accessibleLevelMeter(const QString& className, QObject* object)
    {
        // Qt offers each factory the class names of an object in turn; null leaves the object to
        // the other factories. The name check is what makes the downcast valid.
        if (className == QLatin1String(LevelMeter::staticMetaObject.className()) && object->isWidgetType())
            return new AccessibleLevelMeter(static_cast<LevelMeter*>(object));
        return nullptr;
    }

} // namespace

LevelMeter::LevelMeter(QWidget* skin)
    : QWidget(skin)
    , m_dbfs(-std::numeric_limits<double>::infinity())
{
    // The static's initialiser runs once, however many meters are made; the comma expression gives
    // the void call a value to store.
    static const bool installed = (QAccessible::installFactory(&accessibleLevelMeter), true);
    (void)installed;
    setGeometry(place);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Input level"));
    // Must agree with m_value's initial floorDb, because showLevel leaves the description alone
    // until the value or the clipping mark changes.
    setAccessibleDescription(QStringLiteral("%1 dBFS").arg(floorDb));
}

int LevelMeter::litColumns() const
{
    int lit = 0;
    // Thresholds rise with the column, so the first one missed ends the count: -10 dBFS passes
    // -11.25 but not -7.5 and lights 13. Negative infinity lights none.
    while (lit < columns && m_dbfs >= columnDb(lit))
        ++lit;
    return lit;
}

void LevelMeter::showLevel(double dbfs, bool clipping)
{
    // Both old states are taken before the members are overwritten, for the comparisons below.
    const int before = litColumns();
    const bool wasClipping = m_clipping;
    m_dbfs = dbfs;
    m_clipping = clipping;
    // Infinity can't be rounded to an integer, so silence reads as floorDb; -10.4 reads as -10,
    // and levels above 0 as 0.
    const int shown = std::isfinite(dbfs) ? std::clamp(int(std::lround(dbfs)), floorDb, 0) : floorDb;
    if (shown != m_value || clipping != wasClipping) {
        setAccessibleDescription(
            QStringLiteral("%1 dBFS%2").arg(shown).arg(clipping ? QStringLiteral(", clipping") : QString()));
        if (shown != m_value) {
            // Stored before the event goes out, since a screen reader may answer it by asking for
            // value().
            m_value = shown;
            if (QAccessible::isActive()) {
                QAccessibleValueChangeEvent event(this, shown);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    // A new value need not repaint: -10 and -9 both light 13 columns.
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
    // The hole positions are window pixels; shifting by the widget's own position makes 12.5 land
    // at 3.5 inside it.
    p.translate(-pos());
    p.setPen(Qt::NoPen);
    for (int column = 0; column < columns; ++column) {
        const bool mark = m_clipping && column >= columns - 2;
        // Skips rather than stops, as the two clipping columns are drawn even when the columns
        // before them are unlit.
        if (column >= lit && !mark)
            continue;
        const QColor colour = mark ? QColor(255, 40, 40) : litColour(column);
        const double x = columnX(column);
        if (x > lastX)
            break;
        for (int row = column % 2; row < rows; row += 2) {
            const QPointF hole(x, firstY + row * rowStep);
            // A faint, wider disc goes down first, so the solid core drawn over it keeps its full
            // colour.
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
