/*
 * Plays the user's part: a request is recorded, the hook runs, then the next queued answer is
 * taken. Instances form a stack through m_previous, so they must be destroyed in reverse order of
 * creation.
 */
#include "ScriptedPrompts.h"

#include "MsgBox.h"

namespace tv::forms {
namespace {
    ScriptedPrompts* active = nullptr;
}

ScriptedPrompts::ScriptedPrompts()
{
    m_previous = active;
    active = this;
    PromptService::setCurrent(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    active = m_previous;
    PromptService::setCurrent(m_previous);
}

std::int16_t ScriptedPrompts::msgBox(const MessageBoxRequest& request)
{
    messageBoxes.push_back(request);
    if (whileMessageBox) {
        // Calling a copy lets the hook replace or clear whileMessageBox while it runs.
        auto during = whileMessageBox;
        during(request);
    }
    // Checked after the hook, so an answer queued by the hook still serves this box.
    if (m_buttons.empty())
        return vbOK;
    const auto button = m_buttons.front();
    m_buttons.pop_front();
    return button;
}

base::Result<QString, Error> ScriptedPrompts::fileDialog(const FileDialogRequest& request)
{
    fileDialogs.push_back(request);
    if (whileFileDialog) {
        auto during = whileFileDialog;
        during(request);
    }
    if (m_files.empty())
        return std::unexpected(Error::Cancelled);
    auto answer = m_files.front();
    m_files.pop_front();
    return answer;
}

void ScriptedPrompts::answerMessageBox(std::int16_t button)
{
    m_buttons.push_back(button);
}

void ScriptedPrompts::answerFileDialog(base::Result<QString, Error> answer)
{
    m_files.push_back(std::move(answer));
}

} // namespace tv::forms
