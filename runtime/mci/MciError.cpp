/*
 * Turns any returned number, known or not, into its label.
 */
#include "MciError.h"

namespace tv::mci {

std::string errorLabel(std::uint32_t number)
{
    return toString(static_cast<Error>(number));
}

} // namespace tv::mci
