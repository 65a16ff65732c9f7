// The common dialog control: open and save dialogs configured by DialogTitle, Filter,
// FilterIndex and Flags. Each instance keeps its FileName and offers it again at the next
// showing; a name is returned exactly as typed, joined to the dialog's folder when relative (no
// extension is added, double quotes are not read as marks around names). Filters match
// without regard to letter case. A cancel is always reported as Error::Cancelled, distinct
// from a failure, whatever CancelError says.
#pragma once

#include "Errors.h"

#include <QString>
#include <cstdint>
#include <expected>

class QWidget;

namespace tv::forms {

inline constexpr std::int32_t cdlOFNReadOnly = 0x1;
inline constexpr std::int32_t cdlOFNOverwritePrompt = 0x2;
inline constexpr std::int32_t cdlOFNHideReadOnly = 0x4;
inline constexpr std::int32_t cdlOFNPathMustExist = 0x800;
inline constexpr std::int32_t cdlOFNFileMustExist = 0x1000;

class CommonDialog {
public:
    explicit CommonDialog(QWidget* owner = nullptr);

    QString DialogTitle() const { return m_title; }
    void setDialogTitle(const QString& title) { m_title = title; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    std::int16_t FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(std::int16_t index) { m_filterIndex = index; }
    std::int32_t Flags() const { return m_flags; }
    void setFlags(std::int32_t flags) { m_flags = flags; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool value) { m_cancelError = value; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    // On success FileName holds the full path; on cancel or failure it keeps its last value.
    [[nodiscard]] base::Result<void, Error> ShowOpen();
    [[nodiscard]] base::Result<void, Error> ShowSave();

private:
    [[nodiscard]] base::Result<void, Error> show(int kind);

    QWidget* m_owner;
    QString m_title;
    QString m_filter;
    std::int16_t m_filterIndex { 1 };
    std::int32_t m_flags { 0 };
    bool m_cancelError { false };
    QString m_fileName;
};

} // namespace tv::forms
