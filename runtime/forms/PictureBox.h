// A picture box: a control that shows a persistent image (AutoRedraw) the size of the box, into
// which its Picture, Cls and every drawing method paint. The image is what the box shows and what
// Image returns. Coordinates of drawing calls and of mouse events are in the box's own scale
// (twips by default). Colours are OLE colours; drawing attributes (DrawMode, DrawStyle,
// DrawWidth, FillStyle, FillColor, ForeColor, Font, FontTransparent) apply to the next call.
#pragma once

#include "Control.h"
#include "OleColor.h"
#include "ScaleSystem.h"
#include "gdi/Font.h"
#include "gdi/GdiTypes.h"
#include "gdi/Picture.h"

#include <QImage>
#include <optional>

class QBrush;
class QPainter;
class QPen;

namespace tv::forms {

// DrawMode: the binary raster operations, 1..16.
inline constexpr std::int16_t vbBlackness = 1;
inline constexpr std::int16_t vbNotMergePen = 2;
inline constexpr std::int16_t vbMaskNotPen = 3;
inline constexpr std::int16_t vbNotCopyPen = 4;
inline constexpr std::int16_t vbMaskPenNot = 5;
inline constexpr std::int16_t vbInvert = 6;
inline constexpr std::int16_t vbXorPen = 7;
inline constexpr std::int16_t vbNotMaskPen = 8;
inline constexpr std::int16_t vbMaskPen = 9;
inline constexpr std::int16_t vbNotXorPen = 10;
inline constexpr std::int16_t vbNop = 11;
inline constexpr std::int16_t vbMergeNotPen = 12;
inline constexpr std::int16_t vbCopyPen = 13;
inline constexpr std::int16_t vbMergePenNot = 14;
inline constexpr std::int16_t vbMergePen = 15;
inline constexpr std::int16_t vbWhiteness = 16;

// DrawStyle.
inline constexpr std::int16_t vbSolid = 0;
inline constexpr std::int16_t vbDash = 1;
inline constexpr std::int16_t vbDot = 2;
inline constexpr std::int16_t vbDashDot = 3;
inline constexpr std::int16_t vbDashDotDot = 4;
inline constexpr std::int16_t vbInvisible = 5;
inline constexpr std::int16_t vbInsideSolid = 6;

// FillStyle.
inline constexpr std::int16_t vbFSSolid = 0;
inline constexpr std::int16_t vbFSTransparent = 1;
inline constexpr std::int16_t vbHorizontalLine = 2;
inline constexpr std::int16_t vbVerticalLine = 3;
inline constexpr std::int16_t vbUpwardDiagonal = 4;
inline constexpr std::int16_t vbDownwardDiagonal = 5;
inline constexpr std::int16_t vbCross = 6;
inline constexpr std::int16_t vbDiagonalCross = 7;

// PaintPicture opcodes (ternary raster operations).
inline constexpr std::uint32_t vbSrcCopy = 0x00CC0020;

// The B and BF arguments of Line.
enum class LineShape { Line, Box, FilledBox };

class PictureBox : public Control {
public:
    explicit PictureBox(QWidget* container);
    ~PictureBox() override;

    // The picture shown behind the drawings. Setting it (or BackColor) erases the drawings: the
    // image becomes the back colour with the picture at the top-left. Raises Change.
    gdi::PicturePtr Picture() const { return m_picture; }
    void setPicture(gdi::PicturePtr picture);
    // The persistent image as a picture object (a snapshot; later drawings do not change it).
    gdi::PicturePtr Image() const;
    const QImage& image() const;

    // Drawings always land in the image; without AutoRedraw the screen shows them at Refresh.
    bool AutoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool value) { m_autoRedraw = value; }
    // 0 none, 1 fixed single.
    std::int16_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(std::int16_t style);

    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour) { m_foreColor = colour; }
    OleColor FillColor() const { return m_fillColor; }
    void setFillColor(OleColor colour) { m_fillColor = colour; }
    std::int16_t FillStyle() const { return m_fillStyle; }
    void setFillStyle(std::int16_t style);
    std::int16_t DrawMode() const { return m_drawMode; }
    void setDrawMode(std::int16_t mode);
    std::int16_t DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(std::int16_t style);
    std::int16_t DrawWidth() const { return m_drawWidth; }
    // At least 1 pixel.
    void setDrawWidth(std::int16_t width);
    gdi::Font Font() const { return m_font; }
    void setFont(const gdi::Font& font) { m_font = font; }
    bool FontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool value) { m_fontTransparent = value; }
    float CurrentX() const { return m_currentX; }
    float CurrentY() const { return m_currentY; }
    void setCurrentX(float x) { m_currentX = x; }
    void setCurrentY(float y) { m_currentY = y; }

    // The box's own coordinate system.
    std::int16_t ScaleMode() const { return synced().ScaleMode(); }
    void setScaleMode(std::int16_t mode) { synced().setScaleMode(mode); }
    float ScaleLeft() const { return synced().ScaleLeft(); }
    float ScaleTop() const { return synced().ScaleTop(); }
    float ScaleWidth() const { return synced().ScaleWidth(); }
    float ScaleHeight() const { return synced().ScaleHeight(); }
    void setScaleLeft(float value) { synced().setScaleLeft(value); }
    void setScaleTop(float value) { synced().setScaleTop(value); }
    void setScaleWidth(float value) { synced().setScaleWidth(value); }
    void setScaleHeight(float value) { synced().setScaleHeight(value); }
    void Scale() { synced().Scale(); }
    void Scale(float x1, float y1, float x2, float y2) { synced().Scale(x1, y1, x2, y2); }
    float ScaleX(float value, std::optional<std::int16_t> fromScale = std::nullopt,
        std::optional<std::int16_t> toScale = std::nullopt) const
    {
        return synced().ScaleX(value, fromScale, toScale);
    }
    float ScaleY(float value, std::optional<std::int16_t> fromScale = std::nullopt,
        std::optional<std::int16_t> toScale = std::nullopt) const
    {
        return synced().ScaleY(value, fromScale, toScale);
    }
    const ScaleSystem& scale() const { return synced(); }

    // Drawing. A missing colour is ForeColor. Each call leaves CurrentX/CurrentY where the next one
    // continues: Line at its end point, PSet and Circle at their point, Print below its text.
    void Cls();
    void PSet(float x, float y, std::optional<OleColor> colour = std::nullopt);
    void Line(float x1, float y1, float x2, float y2, std::optional<OleColor> colour = std::nullopt,
        LineShape shape = LineShape::Line);
    // From CurrentX/CurrentY.
    void LineTo(float x2, float y2, std::optional<OleColor> colour = std::nullopt, LineShape shape = LineShape::Line);
    // Angles in radians; a negative angle also draws the radius to that end. Aspect is
    // height / width.
    void Circle(float x, float y, float radius, std::optional<OleColor> colour = std::nullopt,
        std::optional<float> start = std::nullopt, std::optional<float> end = std::nullopt,
        std::optional<float> aspect = std::nullopt);
    // Writes text at CurrentX/CurrentY with ForeColor and Font; then CurrentX returns to
    // ScaleLeft and CurrentY moves down one line.
    void Print(const QString& text);
    // Draws a picture: at (x1, y1) with size (width1, height1) (natural size when missing), from
    // the source rectangle (x2, y2, width2, height2) in the box's units (whole picture when
    // missing), combined by a ternary raster operation (SRCCOPY when missing; FillColor is the
    // pattern). A negative width or height mirrors. Transparent source pixels leave the image as
    // it was. A null picture draws nothing.
    void PaintPicture(const gdi::PicturePtr& picture, float x1, float y1, std::optional<float> width1 = std::nullopt,
        std::optional<float> height1 = std::nullopt, std::optional<float> x2 = std::nullopt,
        std::optional<float> y2 = std::nullopt, std::optional<float> width2 = std::nullopt,
        std::optional<float> height2 = std::nullopt, std::optional<std::uint32_t> opcode = std::nullopt);
    // The colour of the image's pixel at (x, y) as an RGB OLE colour, or -1 outside the image.
    std::int32_t Point(float x, float y) const;
    float TextWidth(const QString& text) const;
    float TextHeight(const QString& text) const;
    void Refresh();
    // A device context that draws into the persistent image, made on first use and deleted with
    // the box. What is drawn through it shows after Refresh.
    gdi::HDC hDC();

    // Kept for the form data and returned as set.
    std::int16_t LinkMode() const { return m_linkMode; }
    void setLinkMode(std::int16_t value) { m_linkMode = value; }
    QString LinkTopic() const { return m_linkTopic; }
    void setLinkTopic(const QString& value) { m_linkTopic = value; }
    QString LinkItem() const { return m_linkItem; }
    void setLinkItem(const QString& value) { m_linkItem = value; }
    std::int16_t LinkTimeout() const { return m_linkTimeout; }
    void setLinkTimeout(std::int16_t value) { m_linkTimeout = value; }
    std::int32_t WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void setWhatsThisHelpID(std::int32_t value) { m_whatsThisHelpId = value; }
    bool RightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool value) { m_rightToLeft = value; }
    std::int16_t OLEDragMode() const { return m_oleDragMode; }
    void setOLEDragMode(std::int16_t value) { m_oleDragMode = value; }

    // A box that answers presses is a button to a reader; any other shows a picture.
    QAccessible::Role assistiveRole() const override
    {
        return Click || MouseDown || MouseUp ? QAccessible::Button : QAccessible::Graphic;
    }

    std::function<void()> Click;
    std::function<void()> DblClick;
    MouseEvent MouseDown;
    MouseEvent MouseMove;
    MouseEvent MouseUp;
    // The box changed size (its image follows, keeping what was drawn).
    std::function<void()> Resize;
    // The Picture property changed.
    std::function<void()> Change;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A hidden box gets no resize events, yet its image and scale must follow its size at once:
    // every use of either brings them up to date first.
    void syncImage() const;
    ScaleSystem& synced();
    const ScaleSystem& synced() const;
    void geometryChanged() override;
    void erase();
    void drawn();
    void raiseMouse(const MouseEvent& handler, std::int16_t button, QMouseEvent* event);
    QPen pen(OleColor colour) const;
    QBrush fillBrush() const;
    void preparePainter(QPainter& painter) const;

    mutable QImage m_image;
    // m_image's key right after the picture was set, so paints can tell whether it still holds
    // the picture alone.
    qint64 m_pictureOnlyKey { 0 };
    gdi::PicturePtr m_picture;
    mutable ScaleSystem m_scale { vbTwips };
    QSize m_reportedSize;
    bool m_autoRedraw { true };
    std::int16_t m_borderStyle { 0 };
    OleColor m_backColor { vbButtonFace };
    OleColor m_foreColor { vbButtonText };
    OleColor m_fillColor { vbBlack };
    std::int16_t m_fillStyle { vbFSTransparent };
    std::int16_t m_drawMode { vbCopyPen };
    std::int16_t m_drawStyle { vbSolid };
    std::int16_t m_drawWidth { 1 };
    gdi::Font m_font;
    bool m_fontTransparent { true };
    float m_currentX { 0 };
    float m_currentY { 0 };
    bool m_pressed { false };
    gdi::HDC m_dc { 0 };

    std::int16_t m_linkMode { 0 };
    QString m_linkTopic;
    QString m_linkItem;
    std::int16_t m_linkTimeout { 50 };
    std::int32_t m_whatsThisHelpId { 0 };
    bool m_rightToLeft { false };
    std::int16_t m_oleDragMode { 0 };
};

} // namespace tv::forms
