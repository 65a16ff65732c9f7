/*
 * Keeps an off-screen image as large as the box, draws into it, and copies it to the screen when
 * Qt asks for a paint. Drawing methods bring image and scale up to the widget's current size,
 * convert their arguments from scale units to pixels, paint, and finish with drawn(), which
 * repairs the alpha byte and may schedule a repaint. Lines, points, circles and text also move the
 * current point, which LineTo and Print start from. A new picture or back colour rebuilds the
 * image and discards earlier drawing. Mouse events report positions in the same scale units.
 */
#include "PictureBox.h"

#include "EventRaise.h"
#include "RasterOps.h"
#include "SharpPicture.h"
#include "gdi/Gdi.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace tv::forms {
namespace {
    // Rounds to the nearest pixel with halves going up: 2.5 gives 3 and -0.5 gives 0. PaintPicture
    // uses it for edges and sizes, where pixelIndex would cut off the fraction.
    int toPixel(double value)
    {
        return int(std::floor(value + 0.5));
    }
    // The pixel a position falls in; a hair of tolerance keeps 15 twips on pixel 1 at 15 twips
    // per pixel despite float rounding.
    int pixelIndex(double value)
    {
        // floor keeps positions left of or above the box negative: -0.2 gives -1, where a cast
        // would move it onto pixel 0.
        return int(std::floor(value + 1e-6));
    }

    Qt::PenStyle penStyleFor(std::int16_t drawStyle)
    {
        switch (drawStyle) {
        case vbDash:
            return Qt::DashLine;
        case vbDot:
            return Qt::DotLine;
        case vbDashDot:
            return Qt::DashDotLine;
        case vbDashDotDot:
            return Qt::DashDotDotLine;
        case vbInvisible:
            return Qt::NoPen;
        // Covers vbSolid and vbInsideSolid, which draw alike.
        default:
            return Qt::SolidLine;
        }
    }

    Qt::BrushStyle brushStyleFor(std::int16_t fillStyle)
    {
        switch (fillStyle) {
        case vbFSSolid:
            return Qt::SolidPattern;
        case vbHorizontalLine:
            return Qt::HorPattern;
        case vbVerticalLine:
            return Qt::VerPattern;
        case vbUpwardDiagonal:
            return Qt::BDiagPattern;
        case vbDownwardDiagonal:
            return Qt::FDiagPattern;
        case vbCross:
            return Qt::CrossPattern;
        case vbDiagonalCross:
            return Qt::DiagCrossPattern;
        // A transparent fill ends here and paints nothing.
        default:
            return Qt::NoBrush;
        }
    }

    // Raster operations leave the alpha byte as whatever the bit operation made of it; the
    // image is opaque by definition.
    void makeOpaque(QImage& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
}

PictureBox::PictureBox(QWidget* container)
    : Control(container)
{
    setMouseTracking(true);
    // paintEvent covers the whole box with the image, so Qt need not clear it first, which would
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives painters a valid target before the box has its real size.
    m_image = QImage(QSize(1, 1), QImage::Format_RGB32);
    erase();
}

PictureBox::~PictureBox()
{
    // The DC was given the address of m_image, so it is deleted while that member still exists.
    if (m_dc)
        gdi::DeleteDC(m_dc);
}

// The DC is created on the first request and reused. It keeps pointing at m_image, whose address
// stays the same when syncImage assigns another image to it. Drawing through the DC does not pass
// through drawn(), so the caller needs Refresh to see the result.
gdi::HDC PictureBox::hDC()
{
    syncImage();
    if (!m_dc)
        m_dc = gdi::CreateDCForImage(&m_image);
    return m_dc;
}

void PictureBox::setPicture(gdi::PicturePtr picture)
{
    m_picture = std::move(picture);
    erase();
    drawn();
    // Taken after drawn(), which may still alter pixels. Any later change to the image gives it
    // another key, and paintEvent then stops showing the sharper picture.
    m_pictureOnlyKey = m_image.cacheKey();
    raiseEvent(Change);
}

gdi::PicturePtr PictureBox::Image() const
{
    syncImage();
    return std::make_shared<gdi::Picture>(m_image, QByteArray(), gdi::Picture::Kind::Bitmap);
}

void PictureBox::setBorderStyle(std::int16_t style)
{
    if (style != 0 && style != 1)
        return;
    // The border is painted on the widget only, so it never appears in Image or Point.
    m_borderStyle = style;
    update();
}

void PictureBox::setBackColor(OleColor colour)
{
    m_backColor = colour;
    erase();
    drawn();
}

// A value outside the range leaves the current style in force; the draw mode and draw style
// setters do the same.
void PictureBox::setFillStyle(std::int16_t style)
{
    if (style >= vbFSSolid && style <= vbDiagonalCross)
        m_fillStyle = style;
}

void PictureBox::setDrawMode(std::int16_t mode)
{
    if (mode >= vbBlackness && mode <= vbWhiteness)
        m_drawMode = mode;
}

void PictureBox::setDrawStyle(std::int16_t style)
{
    if (style >= vbSolid && style <= vbInsideSolid)
        m_drawStyle = style;
}

void PictureBox::setDrawWidth(std::int16_t width)
{
    // Zero and negative widths become one pixel.
    m_drawWidth = std::max<std::int16_t>(width, 1);
}

// Lays the back colour and then the picture at its own size. It schedules no repaint, so callers
// follow it with drawn().
void PictureBox::erase()
{
    syncImage();
    m_image.fill(toQColor(m_backColor));
    if (m_picture && !m_picture->image().isNull()) {
        QPainter painter(&m_image);
        painter.drawImage(0, 0, m_picture->image());
    }
}

// Callers let their painter go out of scope first, because makeOpaque writes to the pixels
// directly. With auto redraw off the image still changes, but this method asks for no repaint.
void PictureBox::drawn()
{
    if (m_drawMode != vbCopyPen)
        makeOpaque(m_image);
    if (m_autoRedraw)
        update();
}

QPen PictureBox::pen(OleColor colour) const
{
    QPen result(toQColor(colour));
    result.setWidth(m_drawWidth);
    // A dash or dot pattern applies to one-pixel pens only; a wider visible line draws solid.
    result.setStyle(m_drawWidth > 1 && m_drawStyle != vbInvisible ? Qt::SolidLine : penStyleFor(m_drawStyle));
    result.setCapStyle(Qt::RoundCap);
    return result;
}

QBrush PictureBox::fillBrush() const
{
    return QBrush(toQColor(m_fillColor), brushStyleFor(m_fillStyle));
}

void PictureBox::preparePainter(QPainter& painter) const
{
    // Hard edges keep pixels at the exact colours, which raster operations and Point depend on;
    // smoothing would mix in new ones.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(compositionFor(m_drawMode));
}

void PictureBox::Cls()
{
    // Erasing restores the picture as well as the back colour; the current point then returns to
    // the scale's origin.
    erase();
    m_currentX = ScaleLeft();
    m_currentY = ScaleTop();
    drawn();
}

void PictureBox::PSet(float x, float y, std::optional<OleColor> colour)
{
    const auto at = synced().toPixels(x, y);
    {
        // The inner block ends the painter before drawn() touches the image.
        QPainter painter(&m_image);
        preparePainter(painter);
        const QColor c = toQColor(colour.value_or(m_foreColor));
        if (m_drawWidth <= 1) {
            painter.setPen(c);
            painter.drawPoint(pixelIndex(at.x()), pixelIndex(at.y()));
        } else {
            // A wide point is a disc without outline around the unrounded position: width 5 gives
            // a radius of 2.5 pixels.
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawEllipse(at, m_drawWidth / 2.0, m_drawWidth / 2.0);
        }
    }
    m_currentX = x;
    m_currentY = y;
    drawn();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, std::optional<OleColor> colour, LineShape shape)
{
    const auto from = synced().toPixels(x1, y1);
    const auto to = synced().toPixels(x2, y2);
    const QPoint a(pixelIndex(from.x()), pixelIndex(from.y()));
    const QPoint b(pixelIndex(to.x()), pixelIndex(to.y()));
    const OleColor lineColour = colour.value_or(m_foreColor);
    {
        QPainter painter(&m_image);
        preparePainter(painter);
        // The corners may come in either order, and both belong to the box: (2, 2) to (5, 4) is 4
        // pixels wide and 3 high.
        const QRect box = QRect(a, b).normalized();
        switch (shape) {
        case LineShape::Line:
            painter.setPen(pen(lineColour));
            painter.drawLine(a, b);
            break;
        case LineShape::FilledBox:
            // A filled box takes the line colour throughout and ignores the fill colour and fill
            // style.
            painter.fillRect(box, toQColor(lineColour));
            break;
        case LineShape::Box:
            // The interior goes first so that the outline lies on top of it.
            if (m_fillStyle != vbFSTransparent)
                painter.fillRect(box, fillBrush());
            painter.setPen(pen(lineColour));
            painter.setBrush(Qt::NoBrush);
            // A 1-pixel outline of QRect(x, y, w, h) covers w + 1 pixels.
            painter.drawRect(QRect(box.topLeft(), box.size() - QSize(1, 1)));
            break;
        }
    }
    // The end point becomes the current point, so successive LineTo calls form a connected path.
    m_currentX = x2;
    m_currentY = y2;
    drawn();
}

void PictureBox::LineTo(float x2, float y2, std::optional<OleColor> colour, LineShape shape)
{
    Line(m_currentX, m_currentY, x2, y2, colour, shape);
}

void PictureBox::Circle(float x, float y, float radius, std::optional<OleColor> colour, std::optional<float> start,
    std::optional<float> end, std::optional<float> aspect)
{
    const auto centre = synced().toPixels(x, y);
    // The ratio is height to width, and the radius measures the longer half-axis. With a radius of
    // 100 pixels both ways, 0.5 gives rx 100 and ry 50, while 2 gives ry 100 and rx 50. The radius
    // is converted along the axis it measures.
    const double ratio = aspect.value_or(1.0f);
    double rx = std::abs(synced().toPixelsX(radius));
    double ry = rx * ratio;
    if (ratio > 1.0) {
        ry = std::abs(synced().toPixelsY(radius));
        rx = ry / ratio;
    }
    const QRectF bounds(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    {
        QPainter painter(&m_image);
        preparePainter(painter);
        painter.setPen(pen(colour.value_or(m_foreColor)));
        painter.setBrush(fillBrush());
        if (!start && !end) {
            painter.drawEllipse(bounds);
        } else {
            const double from = start.value_or(0.0f);
            const double to = end.value_or(float(2 * std::numbers::pi));
            // Qt counts angles in sixteenths of a degree, so pi / 2 becomes 90 * 16 = 1440. The
            // sign is dropped here and read separately below.
            const auto sixteenths
                = [](double radians) { return int(std::lround(std::abs(radians) * 180.0 / std::numbers::pi * 16)); };
            const int a = sixteenths(from);
            int span = sixteenths(to) - a;
            // An end at or before the start runs on through zero: from 4320 to 1440 the span is
            // -2880 + 5760 = 2880, half a turn. Equal angles give a full turn.
            if (span <= 0)
                span += 360 * 16;
            // A negative angle asks for the lines to the centre, which makes a pie that takes the
            // fill brush. A plain arc is never filled.
            if (from < 0 || to < 0)
                painter.drawPie(bounds, a, span);
            else
                painter.drawArc(bounds, a, span);
        }
    }
    m_currentX = x;
    m_currentY = y;
    drawn();
}

void PictureBox::Print(const QString& text)
{
    const QFont font = m_font.toQFont();
    // Measured for the image, since that is where the text is drawn, not for the screen.
    const QFontMetricsF metrics(font, &m_image);
    const auto at = synced().toPixels(m_currentX, m_currentY);
    double top = at.y();
    {
        QPainter painter(&m_image);
        preparePainter(painter);
        painter.setFont(font);
        painter.setPen(toQColor(m_foreColor));
        // Each line starts at the same x and moves down by one line height. An empty line still
        // takes its height.
        for (const auto& line : text.split(QLatin1Char('\n'))) {
            const QRectF area(at.x(), top, metrics.horizontalAdvance(line), metrics.height());
            if (!m_fontTransparent)
                painter.fillRect(area, toQColor(m_backColor));
            // drawText places the baseline, so the ascent is added to the top of the line.
            painter.drawText(QPointF(at.x(), top + metrics.ascent()), line);
            top += metrics.height();
        }
    }
    // Later text starts at the left edge, below the last line printed.
    m_currentX = ScaleLeft();
    m_currentY = synced().fromPixelsY(top);
    drawn();
}

void PictureBox::PaintPicture(const gdi::PicturePtr& picture, float x1, float y1, std::optional<float> width1,
    std::optional<float> height1, std::optional<float> x2, std::optional<float> y2, std::optional<float> width2,
    std::optional<float> height2, std::optional<std::uint32_t> opcode)
{
    if (!picture || picture->image().isNull())
        return;
    const QImage& source = picture->image();

    // The source rectangle in the picture's pixels; the box's units measure it.
    double sx = x2 ? synced().toPixelsX(*x2) : 0.0;
    double sy = y2 ? synced().toPixelsY(*y2) : 0.0;
    // Without a width or height the source runs from its start to the picture's far edge.
    double sw = width2 ? synced().toPixelsX(*width2) : source.width() - sx;
    double sh = height2 ? synced().toPixelsY(*height2) : source.height() - sy;
    bool mirrorX = false;
    bool mirrorY = false;
    // A negative width extends leftwards and mirrors: sx 50 with sw -20 becomes sx 30 with sw 20.
    // The flag is toggled, not set, so a negative source and a negative target width cancel out.
    if (sw < 0) {
        sx += sw;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    // Cut to the picture's bounds. A target size left out below follows this cut size, so the
    // piece is then copied unscaled.
    const QRect sourceRect = QRect(toPixel(sx), toPixel(sy), toPixel(sw), toPixel(sh)).intersected(source.rect());
    if (sourceRect.isEmpty())
        return;

    const auto at = synced().toPixels(x1, y1);
    double dx = at.x();
    double dy = at.y();
    double dw = width1 ? synced().toPixelsX(*width1) : sourceRect.width();
    double dh = height1 ? synced().toPixelsY(*height1) : sourceRect.height();
    if (dw < 0) {
        dx += dw;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    // A target under half a pixel wide or high rounds to nothing and is skipped.
    const QSize size(toPixel(dw), toPixel(dh));
    if (size.isEmpty())
        return;

    QImage piece = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    // Fast scaling repeats or drops pixels without blending them, so masks used with raster
    // operations keep their exact colours.
    if (piece.size() != size)
        piece = piece.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (mirrorX || mirrorY)
        piece = piece.mirrored(mirrorX, mirrorY);
    const auto pattern = resolveOleColor(m_fillColor);
    // Swaps red and blue, from 0x00BBGGRR to the image's 0x00RRGGBB: pure red 0x0000FF becomes
    // 0xFF0000.
    const std::uint32_t patternRgb = (pattern & 0xFF) << 16 | (pattern & 0xFF00) | (pattern >> 16 & 0xFF);
    blendTernary(m_image, QPoint(toPixel(dx), toPixel(dy)), piece, opcode.value_or(vbSrcCopy), patternRgb);
    drawn();
}

std::int32_t PictureBox::Point(float x, float y) const
{
    const auto at = synced().toPixels(x, y);
    const QPoint pixel(pixelIndex(at.x()), pixelIndex(at.y()));
    // Outside the image the result is -1, which no colour equals, since colours use only the low
    // 24 bits.
    if (!m_image.rect().contains(pixel))
        return -1;
    return std::int32_t(fromQColor(QColor::fromRgb(m_image.pixel(pixel))));
}

float PictureBox::TextWidth(const QString& text) const
{
    const QFontMetricsF metrics(m_font.toQFont(), &m_image);
    double widest = 0;
    for (const auto& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const double factor = synced().toPixelsX(1.0f);
    return factor == 0.0 ? 0.0f : float(widest / factor);
}

float PictureBox::TextHeight(const QString& text) const
{
    const QFontMetricsF metrics(m_font.toQFont(), &m_image);
    // Text without a line break counts as one line, so an empty string still has the height of
    // one.
    const double height = metrics.height() * (text.count(QLatin1Char('\n')) + 1);
    const double factor = synced().toPixelsY(1.0f);
    return factor == 0.0 ? 0.0f : float(height / factor);
}

void PictureBox::Refresh()
{
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    syncImage();
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    // While nothing has been drawn since the picture was set, the picture may be shown sharper.
    if (m_picture && m_image.cacheKey() == m_pictureOnlyKey) {
        if (const QImage sharp = SharpPicture::forRatio(*m_picture, devicePixelRatioF()); !sharp.isNull())
            painter.drawImage(0, 0, sharp);
    }
    if (m_borderStyle == 1) {
        painter.setPen(toQColor(vbButtonShadow));
        // A one-pixel outline reaches one pixel past the rectangle's size, so the size is reduced
        // to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Runs before each use because a hidden widget may change size without a resize event. The new
// image keeps the old drawing at the top left; added space gets the back colour, and whatever lies
// beyond a smaller size is lost.
void PictureBox::syncImage() const
{
    m_scale.setPixelSize(size());
    const QSize pixels = size().expandedTo(QSize(1, 1));
    if (pixels == m_image.size())
        return;
    QImage grown(pixels, QImage::Format_RGB32);
    grown.fill(toQColor(m_backColor));
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_image);
    // The painter must let go of the image before it is moved.
    painter.end();
    m_image = std::move(grown);
}

// Refreshes before handing out the scale, so conversions use the current size and the image is
// ready to be painted on.
ScaleSystem& PictureBox::synced()
{
    syncImage();
    return m_scale;
}

const ScaleSystem& PictureBox::synced() const
{
    syncImage();
    return m_scale;
}

const QImage& PictureBox::image() const
{
    syncImage();
    return m_image;
}

void PictureBox::geometryChanged()
{
    syncImage();
    // Raises Resize once per new size, however often this is called for it. The size is stored
    // first, so a handler that leads back here stops at this test.
    if (size() == m_reportedSize)
        return;
    m_reportedSize = size();
    raiseEvent(Resize);
}

void PictureBox::resizeEvent(QResizeEvent*)
{
    geometryChanged();
}

void PictureBox::raiseMouse(const MouseEvent& handler, std::int16_t button, QMouseEvent* event)
{
    const auto at = event->position();
    raiseEvent(
        handler, button, shiftOf(event->modifiers()), synced().fromPixelsX(at.x()), synced().fromPixelsY(at.y()));
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Lets the release tell a press that began on this box from one it never received.
    m_pressed = true;
    raiseMouse(MouseDown, buttonOf(event->button()), event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    raiseMouse(MouseMove, buttonsOf(event->buttons()), event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    raiseMouse(MouseUp, buttonOf(event->button()), event);
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        raiseEvent(Click);
    // Kept while another button is still down, so releasing one button does not spoil the click of
    // the other.
    if (!event->buttons())
        m_pressed = false;
}

// Qt sends this in place of the second press, so MouseDown is raised here. m_pressed is not set,
// so after an ordinary first click the closing release gives MouseUp but no second Click.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    raiseMouse(MouseDown, buttonOf(event->button()), event);
    raiseEvent(DblClick);
}

} // namespace tv::forms
