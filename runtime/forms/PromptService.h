// Where message boxes and file dialogs go. The current service is the real one (QtPrompts) unless
// a test installs another, such as ScriptedPrompts, which answers from a queue and records what
// was asked.
#pragma once

#include "Errors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <expected>

class QWidget;

namespace tv::forms {

struct MessageBoxRequest {
    QString prompt;
    std::int32_t style { 0 }; // vbOKOnly, vbExclamation, ... combined by OR
    QString title;
    // Captions that replace the style's standard button texts, in their order; the answers stay
    // the standard ones (vbYes, vbNo, ...).
    QStringList buttonCaptions {};
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind { FileDialogKind::Open };
    QString title;
    QString filter; // "description|pattern|description|pattern"
    std::int16_t filterIndex { 1 }; // 1-based
    std::int32_t flags { 0 }; // cdlOFN* values
    QString fileName; // offered in the name field
    QWidget* parent { nullptr };
};

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows a message box and returns the button pressed (vbOK, vbCancel, ...).
    virtual std::int16_t msgBox(const MessageBoxRequest& request) = 0;
    // Shows a file dialog and returns the full path chosen or typed.
    [[nodiscard]] virtual base::Result<QString, Error> fileDialog(const FileDialogRequest& request) = 0;

    static PromptService& current();
    // nullptr puts the real service back. The caller keeps ownership.
    static void setCurrent(PromptService* service);
};

} // namespace tv::forms
