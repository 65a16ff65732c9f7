/*
 * Hands out the installed prompt service, or a Qt one built on the first call to current().
 */
#include "PromptService.h"

#include "QtPrompts.h"

namespace tv::forms {
namespace {
    PromptService* installed = nullptr;
}

PromptService& PromptService::current()
{
    static QtPrompts real;
    return installed ? *installed : real;
}

void PromptService::setCurrent(PromptService* service)
{
    installed = service;
}

} // namespace tv::forms
