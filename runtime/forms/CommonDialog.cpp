/*
 * Packs the dialog settings into one request, hands it to the current PromptService and keeps the
 * returned name for the next showing.
 */
#include "CommonDialog.h"

#include "PromptService.h"

namespace tv::forms {

CommonDialog::CommonDialog(QWidget* owner)
    : m_owner(owner)
{
}

base::Result<void, Error> CommonDialog::ShowOpen()
{
    return show(int(FileDialogKind::Open));
}
base::Result<void, Error> CommonDialog::ShowSave()
{
    return show(int(FileDialogKind::Save));
}

base::Result<void, Error> CommonDialog::show(int kind)
{
    FileDialogRequest request;
    request.kind = FileDialogKind(kind);
    request.title = m_title;
    request.filter = m_filter;
    request.filterIndex = m_filterIndex;
    request.flags = m_flags;
    request.fileName = m_fileName;
    request.parent = m_owner;
    // On a cancel or failure TV_TRY returns the error from here before the assignment, which is
    // what leaves m_fileName unchanged.
    m_fileName = TV_TRY(PromptService::current().fileDialog(request));
    return {};
}

} // namespace tv::forms
