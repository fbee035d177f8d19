#include "TerminalProgress.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace renditor::principale {

namespace {

// Whether the cursor stands at the end of a progress line, for a message that
// must begin on a line of its own.
std::atomic<bool> progressOnScreen{false};

} // namespace

TerminalProgress::TerminalProgress(qint64 total, bool quiet)
    : m_total(total), m_enabled(!quiet && isatty(STDERR_FILENO)) {
    m_clock.start();
}

void TerminalProgress::update(qint64 lines, qint64 position, bool force) {
    if (!m_enabled || (!force && m_clock.elapsed() < 200))
        return;
    m_clock.restart();
    if (m_total > 0)
        std::fprintf(stderr, "\rRighe elaborate: %lld (%d%%)", static_cast<long long>(lines),
                     int(position * 100 / m_total));
    else
        std::fprintf(stderr, "\rRighe elaborate: %lld", static_cast<long long>(lines));
    std::fflush(stderr);
    progressOnScreen = true;
}

void TerminalProgress::finish(qint64 lines, qint64 position) {
    update(lines, position, true);
    if (closeLine())
        std::fputc('\n', stderr);
}

void TerminalProgress::markLineOpen() {
    progressOnScreen = true;
}

bool TerminalProgress::closeLine() {
    return progressOnScreen.exchange(false);
}

bool TerminalProgress::lineOpen() {
    return progressOnScreen.load();
}

void complain(const QString& message) {
    if (TerminalProgress::closeLine())
        std::fputc('\n', stderr);
    std::fprintf(stderr, "renditor: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace renditor::principale
