/*
 * Converts an error's printable form to a QString for messages.
 */
#include "Errors.h"

namespace tv::forms {

QString errorText(Error error)
{
    return QString::fromStdString(toString(error));
}

} // namespace tv::forms
