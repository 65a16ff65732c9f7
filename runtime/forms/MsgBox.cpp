/*
 * Passes a message box to the current PromptService, with App::Title in place of an empty title.
 */
#include "MsgBox.h"

#include "App.h"
#include "PromptService.h"

namespace tv::forms {

std::int16_t MsgBox(const QString& prompt, std::int32_t buttons, const QString& title)
{
    return PromptService::current().msgBox({ prompt, buttons, title.isEmpty() ? App::Title() : title });
}

} // namespace tv::forms
