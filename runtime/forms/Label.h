// A label: text drawn straight onto its container. BackStyle 0 (the default here) draws no
// background, so the form's picture shows around and behind the letters; BackStyle 1 fills
// BackColor first. Presses on a label stay with the label and never reach the form. A caption
// longer than its label may be drawn smaller to fit.
#pragma once

#include "Control.h"
#include "OleColor.h"
#include "gdi/Font.h"

namespace tv::forms {

class Label : public Control {
public:
    explicit Label(QWidget* container);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    std::int16_t BackStyle() const { return m_backStyle; }
    void setBackStyle(std::int16_t style);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour);
    gdi::Font Font() const { return m_font; }
    void setFont(const gdi::Font& font);
    // 0 left, 1 right, 2 centre.
    void setAlignment(std::int16_t alignment);
    // When set, a caption that would not fit the label at its font's size is drawn smaller, just
    // enough to fit (down to a least readable size), instead of being cut.
    bool ShrinksToFit() const { return m_shrinksToFit; }
    void setShrinksToFit(bool shrink);
    // When set, a caption drawn smaller may also take more lines than it would at its own size
    // (a sentence); otherwise it keeps to the lines the label holds at that size (a figure).
    bool RewrapsToFit() const { return m_rewrapsToFit; }
    void setRewrapsToFit(bool rewrap);
    // The font the caption is drawn with now.
    QFont shownFont() const;

    QAccessible::Role assistiveRole() const override { return QAccessible::StaticText; }
    QString assistiveName() const override { return m_caption; }

    std::function<void()> Click;
    MouseEvent MouseDown;
    MouseEvent MouseMove;
    MouseEvent MouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int textFlags() const;

    QString m_caption;
    std::int16_t m_backStyle { 0 };
    OleColor m_backColor { vbButtonFace };
    OleColor m_foreColor { vbButtonText };
    gdi::Font m_font;
    std::int16_t m_alignment { 0 };
    bool m_shrinksToFit { false };
    bool m_rewrapsToFit { false };
};

} // namespace tv::forms
