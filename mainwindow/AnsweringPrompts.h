// Prompts that answer themselves, for driving the real program in desktop tests: every message
// box is confirmed with its first button and every file dialog gets one fixed path. Each prompt
// is also reported to a callback (the program's state log). With a release file named, a message
// box stays up, its modal loop running, until that file exists.
#pragma once

#include "forms/PromptService.h"

#include <functional>

namespace tonvale {

class AnsweringPrompts : public tv::forms::PromptService {
public:
    // An empty path cancels every file dialog.
    AnsweringPrompts(QString fileDialogAnswer, std::function<void(const QString&)> report, QString releaseFile = {});

    std::int16_t msgBox(const tv::forms::MessageBoxRequest& request) override;
    [[nodiscard]] tv::base::Result<QString, tv::forms::Error> fileDialog(
        const tv::forms::FileDialogRequest& request) override;

private:
    void holdUntilReleased() const;

    QString m_fileDialogAnswer;
    QString m_releaseFile;
    std::function<void(const QString&)> m_report;
};

} // namespace tonvale
