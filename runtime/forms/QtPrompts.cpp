/*
 * Turns a numeric message box style or a file dialog request into a Qt widget dialog, runs it
 * modally, and maps the outcome back to a vb answer or a path. Small helpers split the style into
 * icon, buttons and default button. File dialogs go through a QFileDialog subclass that checks the
 * typed name itself and keeps it aside, so fileDialog reads that name first and asks Qt for its
 * selection only when none was kept. Without a QApplication neither kind of prompt is shown, and
 * the caller gets vbCancel or Error::DialogFailed.
 */
#include "QtPrompts.h"

#include "CommonDialog.h"
#include "MsgBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace tv::forms {
namespace {
    // The icon is a number held in bits 4 to 6, not a set of flags: vbExclamation (48) equals
    // vbCritical | vbQuestion, so the masked value must be compared whole. Style 308 (4 + 48 +
    // 256) masks to 48 and gives Warning.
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

    // The order of each list matters: msgBox counts the default button and the replacement
    // captions by position in it. The low three bits choose the list, so style 308 gives 4, Yes
    // then No; the values 6 and 7 fall back to OK alone.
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

    // Qt's own dialog, handing back exactly the name typed: Qt would read double quotes in its
    // name field as marks around several names (typed "hi" would come back as hi), and would
    // refuse names it thinks too long without a word. The callers check names themselves.
    class CheckedFileDialog : public QFileDialog {
    public:
        CheckedFileDialog(QWidget* parent, std::int32_t flags)
            : QFileDialog(parent)
            , m_flags(flags)
        {
        }

        // Call once the dialog's widgets exist.
        void takeTypedNamesLiterally()
        {
            // Finds the name field by the object name it has in Qt's widget dialog. If it is not
            // found, m_edit stays null and accept() leaves everything to QFileDialog.
            m_edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!m_edit)
                return;
            m_edit->installEventFilter(this);
            // Turns the accept button back on after each change to a non-empty name, so a name Qt
            // would refuse can still reach the checks in accept().
            connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
                if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                    for (QAbstractButton* button : box->buttons())
                        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole && !text.isEmpty())
                            button->setEnabled(true);
            });
        }

        // The full path of the typed name, or empty when the dialog chose by itself.
        QString chosen() const { return m_chosen; }

        // Returning without calling a base accept() keeps the dialog open for another try. A
        // relative name is resolved against the folder on show: take.wav in /music becomes
        // /music/take.wav.
        void accept() override
        {
            const QString typed = m_edit ? m_edit->text() : QString();
            // m_chosen stays empty on this route, which tells fileDialog to use selectedFiles()
            // instead.
            if (typed.isEmpty() || typed == QLatin1String("..")) {
                QFileDialog::accept();
                return;
            }
            const QString path = QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed);
            const QFileInfo info(path);
            // A typed folder is opened rather than returned, and the field is cleared for a name
            // inside it.
            if (info.isDir()) {
                setDirectory(info.absoluteFilePath());
                m_edit->clear();
                return;
            }
            // absolutePath() is the folder holding the name, so a new file in an existing folder
            // passes.
            if ((m_flags & cdlOFNPathMustExist) && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                    QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.").arg(path));
                return;
            }
            if (fileMode() == ExistingFile && !info.exists()) {
                QMessageBox::warning(this, windowTitle(),
                    QStringLiteral("%1\nFile not found.\nCheck the file name and try again.").arg(path));
                return;
            }
            // The question comes last in the condition, so it appears only when saving over an
            // existing file with confirmation on. Any answer but Yes keeps the dialog open.
            if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && info.exists()
                && QMessageBox::warning(this, windowTitle(),
                       QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes)
                return;
            // Calls QDialog's accept(), not QFileDialog's, which would parse the name field again
            // and undo the literal reading.
            m_chosen = path;
            QDialog::accept();
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Return in the name field accepts even where Qt has disabled the button.
            if (watched == m_edit && event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_edit->text().isEmpty()) {
                    accept();
                    // Swallows the key so that the dialog does not handle the same Return a second
                    // time.
                    return true;
                }
            }
            return QFileDialog::eventFilter(watched, event);
        }

    private:
        std::int32_t m_flags;
        QLineEdit* m_edit { nullptr };
        QString m_chosen;
    };
}

QString QtPrompts::wrappableText(const QString& prompt)
{
    // A zero-width space after each folder separator lets the line break there, as a space
    // would, without showing anything.
    QString text = prompt;
    text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return text;
}

std::int16_t QtPrompts::msgBox(const MessageBoxRequest& request)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return vbCancel;
    QMessageBox box(iconFor(request.style), request.title, wrappableText(request.prompt), QMessageBox::NoButton,
        QApplication::activeWindow());
    const auto choices = buttonsFor(request.style);
    // Bits 8 and 9 hold the default button, counted from 0: style 308 gives 1, the No of Yes/No.
    // An index past the last button matches none, and no default is set here.
    const auto defaultIndex = std::size_t((request.style >> 8) & 0x3);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        QPushButton* button = box.addButton(choices[i].qt);
        // Buttons without a caption of their own keep Qt's standard text, and surplus captions are
        // ignored.
        if (qsizetype(i) < request.buttonCaptions.size())
            button->setText(request.buttonCaptions[qsizetype(i)]);
        if (i == defaultIndex)
            box.setDefaultButton(button);
    }
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& choice : choices)
        if (choice.qt == pressed)
            return choice.answer;
    // Closed without a button: the cancelling answer if there is one, else the only one.
    return choices.size() == 1 ? choices.front().answer : vbCancel;
}

// Reads the filter in pairs and drops a last part that has no partner, so an empty filter gives an
// empty list. "Sounds|*.wav;*.mp3" becomes "Sounds (*.wav *.mp3)", since Qt separates patterns by
// spaces.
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

base::Result<QString, Error> QtPrompts::fileDialog(const FileDialogRequest& request)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::unexpected(Error::DialogFailed);
    CheckedFileDialog dialog(request.parent ? request.parent : QApplication::activeWindow(), request.flags);
    // The subclass depends on this: its name field, button box and accept() take part only in Qt's
    // own widget dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        !save && (request.flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // accept() reads this option back to decide whether to ask before replacing a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & cdlOFNOverwritePrompt));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // With no default suffix, Qt adds no extension to a name typed without one.
    dialog.setDefaultSuffix(QString());
    const auto filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Turns the 1-based index into a list position and pulls stray values into range: with
        // three filters, 0 selects the first and 9 the third. The list must not be empty here, or
        // the clamp's upper bound would fall below its lower one.
        const int index = std::clamp<int>(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    // Pattern matching is case-blind on every platform, as users of *.Wav expect take.wav to show.
    dialog.setFilter(dialog.filter() | QDir::AllDirs);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Must come before exec(), because accept() sees typed text only once m_edit is set.
    dialog.takeTypedNamesLiterally();
    if (dialog.exec() != QDialog::Accepted)
        return std::unexpected(Error::Cancelled);
    if (!dialog.chosen().isEmpty())
        return dialog.chosen();
    const auto files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::unexpected(Error::Cancelled);
    // Only a path Qt selected is cleaned; a typed one was returned above with any ".." parts still
    // in it.
    return QDir::cleanPath(files.first());
}

} // namespace tv::forms
