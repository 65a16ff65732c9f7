// Stand-in until the schedule folder provides the record panel: only the controls the main
// window's load step sets.
#pragma once

#include "recorder/AppModule.h"
#include "schedule/ScheduleHost.h"

#include "forms/Form.h"
#include "forms/TextBox.h"
#include "forms/VScrollBar.h"

namespace tonvale {

class Form2 : public tv::forms::Form {
public:
    Form2(AppModule&, ScheduleHost&)
        : Text8(this)
        , VScroll1(this)
        , VScroll2(this)
        , VScroll3(this)
        , VScroll4(this)
        , VScroll5(this)
        , VScroll6(this)
        , VScroll7(this)
    {
        for (tv::forms::VScrollBar* bar :
            { &VScroll1, &VScroll2, &VScroll3, &VScroll4, &VScroll5, &VScroll6, &VScroll7 }) {
            bar->setMin(0);
            bar->setMax(59);
        }
    }

    tv::forms::TextBox Text8;
    tv::forms::VScrollBar VScroll1;
    tv::forms::VScrollBar VScroll2;
    tv::forms::VScrollBar VScroll3;
    tv::forms::VScrollBar VScroll4;
    tv::forms::VScrollBar VScroll5;
    tv::forms::VScrollBar VScroll6;
    tv::forms::VScrollBar VScroll7;
};

} // namespace tonvale
