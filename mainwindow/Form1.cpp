/*
 * Gives the otherwise empty form its caption during construction.
 */
#include "mainwindow/Form1.h"

namespace tonvale {

Form1::Form1()
{
    setCaption(QStringLiteral("Form1"));
}

} // namespace tonvale
