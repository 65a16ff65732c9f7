#include "CommonDialog.h"

#include "PromptService.h"

namespace tv::forms {

CommonDialog::CommonDialog(QWidget* owner)
    : m_owner(owner)
{
}

std::expected<void, DialogError> CommonDialog::ShowOpen()
{
    return show(int(FileDialogKind::Open));
}
std::expected<void, DialogError> CommonDialog::ShowSave()
{
    return show(int(FileDialogKind::Save));
}

std::expected<void, DialogError> CommonDialog::show(int kind)
{
    FileDialogRequest request;
    request.kind = FileDialogKind(kind);
    request.title = m_title;
    request.filter = m_filter;
    request.filterIndex = m_filterIndex;
    request.flags = m_flags;
    request.fileName = m_fileName;
    request.parent = m_owner;
    auto chosen = PromptService::current().fileDialog(request);
    if (!chosen)
        return std::unexpected(chosen.error());
    m_fileName = *chosen;
    return {};
}

} // namespace tv::forms
