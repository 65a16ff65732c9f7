// The real prompts: QMessageBox and Qt's own QFileDialog (never a platform dialog, so that tests
// can drive it). Both run a nested event loop, so timers keep ticking while they are open.
#pragma once

#include "PromptService.h"

#include <QStringList>

namespace tv::forms {

class QtPrompts : public PromptService {
public:
    std::int16_t msgBox(const MessageBoxRequest& request) override;
    [[nodiscard]] base::Result<QString, Error> fileDialog(const FileDialogRequest& request) override;

    // "Wav File (*.Wav)|*.Wav" as Qt name filters ("Wav File (*.Wav)").
    static QStringList nameFilters(const QString& filter);
    // A message as the box shows it: a long path may break at its folder separators, so that the
    // box stays narrow enough for the screen.
    static QString wrappableText(const QString& prompt);
};

} // namespace tv::forms
