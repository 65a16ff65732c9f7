// Picture1 handed out as an object (the control's Canvas): the picture-box drawing methods and
// attributes by name, straight onto the inner box. Outliving the control is harmless: calls then
// fail with E_UNEXPECTED.
#pragma once

#include "InnerPictureBox.h"

#include "com/DispatchTable.h"

#include <QPointer>

namespace glasspane {

class CanvasDispatch : public tv::com::TableDispatch<CanvasDispatch> {
public:
    explicit CanvasDispatch(InnerPictureBox* box);

    InnerPictureBox* box() const { return m_box; }

protected:
    const tv::com::DispatchTable<CanvasDispatch>& dispatchTable() const override;

private:
    QPointer<InnerPictureBox> m_box;
};

} // namespace glasspane
