// The line in the main window that shows work running behind the window (a save that copies or
// encodes, an MP3 conversion) with how far it has got, and the button that cancels it. Several
// pieces of work may run at once; the line shows the one begun last, and the button cancels that.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace tv::forms {
class CommandButton;
class Label;
} // namespace tv::forms

namespace tonvale {

class WorkProgress {
public:
    // Both controls are hidden until work is begun.
    WorkProgress(tv::forms::Label& line, tv::forms::CommandButton& cancel);

    using Token = int;
    // `what` reads "Saving take.wav" or "Converting take.wav to MP3"; `cancel` may be empty when
    // the work cannot be cancelled.
    Token begin(const QString& what, std::function<void()> cancel);
    void update(Token token, int percent);
    void end(Token token);

    bool busy() const { return !m_work.empty(); }
    // What the line shows now ("Converting take.wav to MP3: 40%"), empty when nothing runs.
    QString text() const;
    // Cancels the work the line shows, as its button does.
    void cancelShown();

private:
    struct Work {
        Token token;
        QString what;
        int percent;
        std::function<void()> cancel;
    };
    void show();

    tv::forms::Label& m_line;
    tv::forms::CommandButton& m_cancel;
    std::vector<Work> m_work;
    Token m_next = 1;
};

} // namespace tonvale
