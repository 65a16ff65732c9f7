// The progress line and its cancel button, kept in step with the work that runs.
#include "recorder/WorkProgress.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"

#include <algorithm>

namespace tonvale {

WorkProgress::WorkProgress(tv::forms::Label& line, tv::forms::CommandButton& cancel)
    : m_line(line)
    , m_cancel(cancel)
{
    m_cancel.setCaption(QStringLiteral("Cancel"));
    m_cancel.Click = [this] { cancelShown(); };
    show();
}

WorkProgress::Token WorkProgress::begin(const QString& what, std::function<void()> cancel)
{
    const Token token = m_next++;
    m_work.push_back({ token, what, -1, std::move(cancel) });
    show();
    return token;
}

void WorkProgress::update(Token token, int percent)
{
    for (Work& work : m_work)
        if (work.token == token && work.percent != percent) {
            work.percent = percent;
            show();
        }
}

void WorkProgress::end(Token token)
{
    std::erase_if(m_work, [token](const Work& work) { return work.token == token; });
    show();
}

QString WorkProgress::text() const
{
    if (m_work.empty())
        return {};
    const Work& shown = m_work.back();
    return shown.percent < 0 ? shown.what + QStringLiteral("...")
                             : QStringLiteral("%1: %2%").arg(shown.what).arg(shown.percent);
}

void WorkProgress::cancelShown()
{
    if (m_work.empty() || !m_work.back().cancel)
        return;
    // The work ends itself once it has stopped; a copy, since that may happen inside the call.
    const auto cancel = m_work.back().cancel;
    cancel();
}

void WorkProgress::show()
{
    m_line.setCaption(text());
    m_line.setVisible(!m_work.empty());
    m_cancel.setVisible(!m_work.empty() && m_work.back().cancel);
}

} // namespace tonvale
