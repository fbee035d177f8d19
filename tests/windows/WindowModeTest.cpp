#include "windows/WindowMode.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <optional>

using namespace renditor;

namespace {

const char* const SessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Sets the three variables for the life of a test and puts them back.
class SessionScope {
public:
    SessionScope(const char* display, const char* wayland, const char* platform) {
        const char* values[] = {display, wayland, platform};
        for (int i = 0; i < 3; ++i) {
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
        for (int i = 0; i < 3; ++i)
            if (m_saved[i])
                qputenv(SessionVariables[i], *m_saved[i]);
            else
                qunsetenv(SessionVariables[i]);
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    std::optional<QByteArray> m_saved[3];
};

TEST(WindowMode, AGraphicalSessionIsADisplayOrAChosenPlatform) {
    struct Case {
        const char *display, *wayland, *platform;
        bool session;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},    {"", "", "", false},
        {":0", nullptr, nullptr, true},        {nullptr, "wayland-0", nullptr, true},
        {nullptr, nullptr, "offscreen", true},
    };
    for (const Case& c : cases) {
        SessionScope scope(c.display, c.wayland, c.platform);
        EXPECT_EQ(hasGraphicalSession(), c.session)
            << (c.display ? c.display : "-") << ' ' << (c.wayland ? c.wayland : "-") << ' '
            << (c.platform ? c.platform : "-");
    }
}

TEST(WindowMode, WithoutADisplayTheProgramSaysSoAndHowToRunABatch) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : SessionVariables)
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RENDITOR_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(said.contains(u"sessione grafica")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"renditor FILE_DI_INPUT FORMATO")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"--help")) << said.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

} // namespace
