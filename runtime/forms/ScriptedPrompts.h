// Prompts for tests: every message box and file dialog is recorded and answered from a queue
// (an empty queue answers vbOK, and Cancelled for dialogs). Installs itself as the current
// service while it lives.
#pragma once

#include "PromptService.h"

#include <deque>
#include <functional>
#include <vector>

namespace tv::forms {

class ScriptedPrompts : public PromptService {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    std::int16_t msgBox(const MessageBoxRequest& request) override;
    [[nodiscard]] base::Result<QString, Error> fileDialog(const FileDialogRequest& request) override;

    void answerMessageBox(std::int16_t button);
    void answerFileDialog(base::Result<QString, Error> answer);

    // Everything shown, in order.
    std::vector<MessageBoxRequest> messageBoxes;
    std::vector<FileDialogRequest> fileDialogs;

    // Called while a box or dialog is "open", before it answers: a test can let time pass or
    // run events there, as a user would while a modal box is up.
    std::function<void(const MessageBoxRequest&)> whileMessageBox;
    std::function<void(const FileDialogRequest&)> whileFileDialog;

private:
    ScriptedPrompts* m_previous { nullptr };
    std::deque<std::int16_t> m_buttons;
    std::deque<base::Result<QString, Error>> m_files;
};

} // namespace tv::forms
