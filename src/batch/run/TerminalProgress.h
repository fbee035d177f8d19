#pragma once

#include <QElapsedTimer>
#include <QString>

namespace renditor::principale {

// The run's standard error as a terminal shows it: one self-updating line of
// progress (nothing when stderr is a file or a pipe), and messages that begin
// on a line of their own when that line stands unfinished.
class TerminalProgress {
public:
    TerminalProgress(qint64 total, bool quiet);
    void update(qint64 lines, qint64 position, bool force = false);
    void finish(qint64 lines, qint64 position);

    // A step's note, such as "Conversione nel formato HTML in corso...", left
    // unfinished on the line until the step ends.
    static void markLineOpen();
    // Whether the cursor stood at the end of a progress line or a note; from
    // now on it does not. Async-signal-safe, as lineOpen().
    static bool closeLine();
    static bool lineOpen();

private:
    qint64 m_total;
    bool m_enabled;
    QElapsedTimer m_clock;
};

// "renditor: MESSAGE" on standard error, on a line of its own.
void complain(const QString& message);

} // namespace renditor::principale
