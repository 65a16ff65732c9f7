#include "QtPrompts.h"

#include "CommonDialog.h"
#include "MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace tv::forms {
namespace {
    QMessageBox::Icon iconFor(std::int32_t style)
    {
        switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
        }
    }

    struct ButtonChoice {
        QMessageBox::StandardButton qt;
        std::int16_t answer;
    };

    std::vector<ButtonChoice> buttonsFor(std::int32_t style)
    {
        switch (style & 0x7) {
        case vbOKCancel:
            return { { QMessageBox::Ok, vbOK }, { QMessageBox::Cancel, vbCancel } };
        case vbAbortRetryIgnore:
            return { { QMessageBox::Abort, vbAbort }, { QMessageBox::Retry, vbRetry },
                { QMessageBox::Ignore, vbIgnore } };
        case vbYesNoCancel:
            return { { QMessageBox::Yes, vbYes }, { QMessageBox::No, vbNo }, { QMessageBox::Cancel, vbCancel } };
        case vbYesNo:
            return { { QMessageBox::Yes, vbYes }, { QMessageBox::No, vbNo } };
        case vbRetryCancel:
            return { { QMessageBox::Retry, vbRetry }, { QMessageBox::Cancel, vbCancel } };
        default:
            return { { QMessageBox::Ok, vbOK } };
        }
    }

    // Qt's own dialog with the checks the callers ask for through the flags.
    class CheckedFileDialog : public QFileDialog {
    public:
        CheckedFileDialog(QWidget* parent, std::int32_t flags)
            : QFileDialog(parent)
            , m_flags(flags)
        {
        }

        void accept() override
        {
            const auto files = selectedFiles();
            if (!files.isEmpty() && (m_flags & cdlOFNPathMustExist)) {
                const QFileInfo chosen(files.first());
                if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                    QMessageBox::warning(this, windowTitle(),
                        QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.").arg(files.first()));
                    return;
                }
            }
            QFileDialog::accept();
        }

    private:
        std::int32_t m_flags;
    };
}

std::int16_t QtPrompts::msgBox(const MessageBoxRequest& request)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return vbCancel;
    QMessageBox box(
        iconFor(request.style), request.title, request.prompt, QMessageBox::NoButton, QApplication::activeWindow());
    const auto choices = buttonsFor(request.style);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        QPushButton* button = box.addButton(choices[i].qt);
        if (qsizetype(i) < request.buttonCaptions.size())
            button->setText(request.buttonCaptions[qsizetype(i)]);
    }
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& choice : choices)
        if (choice.qt == pressed)
            return choice.answer;
    // Closed without a button: the cancelling answer if there is one, else the only one.
    return choices.size() == 1 ? choices.front().answer : vbCancel;
}

QStringList QtPrompts::nameFilters(const QString& filter)
{
    QStringList result;
    const auto parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; a description that already ends with
        // them is shown as it is.
        if (description.endsWith(QLatin1Char(')'))
            && description.section(QLatin1Char('('), -1).chopped(1).simplified() == patterns.simplified())
            result << description;
        else
            result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return result;
}

std::expected<QString, DialogError> QtPrompts::fileDialog(const FileDialogRequest& request)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::unexpected(DialogError::Failed);
    CheckedFileDialog dialog(request.parent ? request.parent : QApplication::activeWindow(), request.flags);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        !save && (request.flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & cdlOFNOverwritePrompt));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(QString());
    const auto filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = std::clamp<int>(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    // Pattern matching is case-blind on every platform, as users of *.Wav expect take.wav to show.
    dialog.setFilter(dialog.filter() | QDir::AllDirs);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::unexpected(DialogError::Cancelled);
    const auto files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::unexpected(DialogError::Cancelled);
    return QDir::cleanPath(files.first());
}

} // namespace tv::forms
