// A frame: a captioned box that contains other controls. Controls created with a frame as their
// container are placed in twips from the frame's top-left corner and move with it.
#pragma once

#include "Control.h"

class QGroupBox;

namespace tv::forms {

class Frame : public Control {
public:
    explicit Frame(QWidget* container);

    QString Caption() const;
    void setCaption(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QGroupBox* m_box { nullptr };
};

} // namespace tv::forms
