#include "windows/WindowMode.h"
#include "windows/DisplayProbe.h"

#include "ProgramEnvironment.h"
#include "TempFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace renditor;

namespace {

const char* const SessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                        "XDG_RUNTIME_DIR"};
constexpr int Variables = 4;

// Sets the session's variables for the life of a test (nullptr unsets one)
// and puts them back.
class SessionScope {
public:
    SessionScope(const char* display, const char* wayland, const char* platform,
                 const QByteArray& runtime = QByteArray()) {
        const char* values[] = {display, wayland, platform,
                                runtime.isEmpty() ? nullptr : runtime.constData()};
        for (int i = 0; i < Variables; ++i) {
            const char* name = SessionVariables[i];
            m_saved[i] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                         : std::nullopt;
            if (values[i])
                qputenv(name, values[i]);
            else
                qunsetenv(name);
        }
    }
    ~SessionScope() {
        for (int i = 0; i < Variables; ++i)
            if (m_saved[i])
                qputenv(SessionVariables[i], *m_saved[i]);
            else
                qunsetenv(SessionVariables[i]);
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    std::optional<QByteArray> m_saved[Variables];
};

// A display server's socket that listens and never speaks: enough for a
// client to connect. `abstract`: in Linux's abstract namespace, as X servers
// also listen, so that no file is left behind.
class Listening {
public:
    Listening(const QByteArray& path, bool abstract) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t start = abstract ? 1 : 0;
        std::memcpy(address.sun_path + start, path.constData(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                                   path.size() + (abstract ? 0 : 1));
        m_ok = m_fd >= 0 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
               ::listen(m_fd, 64) == 0;
    }
    ~Listening() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// An X display number with no server: no socket answers for it.
QByteArray deadDisplay() {
    for (int n = 4242; n < 4342; ++n) {
        const QByteArray display = ':' + QByteArray::number(n);
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !display::xAnswers(display))
            return display;
    }
    return QByteArray();
}

TEST(WindowMode, ADisplayCountsOnlyWhenItsServerAnswers) {
    const QByteArray dead = deadDisplay();
    ASSERT_FALSE(dead.isEmpty());
    // The dead number, now with a listening socket of its own.
    const Listening x("/tmp/.X11-unix/X" + dead.mid(1), true);
    ASSERT_TRUE(x.ok());
    const QByteArray live = dead;
    const QByteArray stillDead = deadDisplay();
    ASSERT_FALSE(stillDead.isEmpty());
    TempFolder runtime;
    const QByteArray runtimeFolder = QFile::encodeName(runtime.path());
    const Listening wayland(runtimeFolder + "/wayland-7", false);
    ASSERT_TRUE(wayland.ok());

    struct Case {
        QByteArray display, wayland;
        const char* platform;
        std::optional<QByteArray> chosen;
    } cases[] = {
        {{}, {}, nullptr, std::nullopt},
        {stillDead, {}, nullptr, std::nullopt},
        {stillDead + ".0", "wayland-9", nullptr, std::nullopt},
        {"localhost" + stillDead, {}, nullptr, std::nullopt},
        {live, {}, nullptr, "xcb"},
        {live + ".0", {}, nullptr, "xcb"},
        {"unix" + live, {}, nullptr, "xcb"},
        {{}, "wayland-7", nullptr, "wayland"},
        {{}, runtimeFolder + "/wayland-7", nullptr, "wayland"},
        {stillDead, "wayland-7", nullptr, "wayland"},
        {live, "wayland-9", nullptr, "xcb"},
        {live, "wayland-7", nullptr, ""},
        // A platform chosen explicitly is the user's word.
        {{}, {}, "offscreen", "offscreen"},
        {stillDead, {}, "xcb", "xcb"},
    };
    for (const Case& c : cases) {
        SessionScope scope(c.display.isEmpty() ? nullptr : c.display.constData(),
                           c.wayland.isEmpty() ? nullptr : c.wayland.constData(), c.platform,
                           runtimeFolder);
        EXPECT_EQ(graphicalPlatform(), c.chosen)
            << c.display.constData() << " | " << c.wayland.constData() << " | "
            << (c.platform ? c.platform : "-");
    }
}

// Without any display, and with one that nothing answers behind, the program
// says so in Italian and how to run a batch instead, and ends with status 1.
TEST(WindowMode, WithoutADisplayThatAnswersTheProgramSaysSoAndHowToRunABatch) {
    const QByteArray dead = deadDisplay();
    ASSERT_FALSE(dead.isEmpty());
    TempFolder runtime;
    const QList<QList<std::pair<QString, QString>>> sessions = {
        {},
        {{u"DISPLAY"_qs, QString::fromLatin1(dead)}},
        {{u"WAYLAND_DISPLAY"_qs, u"wayland-9"_qs}, {u"XDG_RUNTIME_DIR"_qs, runtime.path()}},
    };
    for (const auto& session : sessions) {
        QProcessEnvironment environment = programEnvironment();
        for (const char* name : SessionVariables)
            environment.remove(QString::fromLatin1(name));
        QString named;
        for (const auto& [name, value] : session) {
            environment.insert(name, value);
            named += name + u'=' + value + u' ';
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(RENDITOR_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(30000)) << named.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << named.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << named.toStdString();
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(said.startsWith(u"renditor: la finestra richiede una sessione grafica"))
            << named.toStdString() << said.toStdString();
        EXPECT_TRUE(said.contains(u"renditor FILE_DI_INPUT FORMATO")) << said.toStdString();
        EXPECT_TRUE(said.contains(u"--help")) << said.toStdString();
        EXPECT_FALSE(said.contains(u"Reinstalling")) << said.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

} // namespace
