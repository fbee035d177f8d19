#include "windows/WindowMode.h"
#include "windows/DisplayProbe.h"

#include "EnvironmentScope.h"
#include "FakeDisplay.h"
#include "ProgramEnvironment.h"
#include "TempFolder.h"

#include <QFile>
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
// A display counts when its server answers the first exchange: an X
// server's setup reply (a refusal for want of a cookie too, or an SSH
// forward hanging up on a request without one), a compositor's round trip.
// One that takes the connection and stays silent, or answers as no display
// server does, counts as none. The platforms named by the user are taken in
// their order, each when it can draw.
TEST(WindowMode, ADisplayCountsOnlyWhenItsServerAnswers) {
    using Manner = FakeDisplay::Manner;
    // Numbers of this test's own: neither may answer for another test running
    // beside it on the machine, nor be answered for by one.
    QByteArray live;
    const auto x = FakeDisplay::onFreeXDisplay(Manner::XRefusal, 5242, live);
    ASSERT_TRUE(x);
    const DeadXDisplay deadNumber(5242);
    const QByteArray& stillDead = deadNumber.display();
    ASSERT_FALSE(stillDead.isEmpty());
    const FakeDisplay forward(Manner::HangsUp);
    const FakeDisplay silentPort(Manner::Silent);
    const FakeDisplay chatter(Manner::Chatter);
    for (const FakeDisplay* server : {&forward, &silentPort, &chatter})
        ASSERT_TRUE(server->ok() && server->port() > 6000);
    const auto overTcp = [](const FakeDisplay& server) {
        return "127.0.0.1:" + QByteArray::number(server.port() - 6000);
    };
    TempFolder runtime;
    const QByteArray runtimeFolder = QFile::encodeName(runtime.path());
    const FakeDisplay wayland(Manner::Compositor, runtimeFolder + "/wayland-7", false);
    const FakeDisplay silentWayland(Manner::Silent, runtimeFolder + "/wayland-8", false);
    const FakeDisplay waylandDefault(Manner::Compositor, runtimeFolder + "/wayland-0", false);
    for (const FakeDisplay* server : {&wayland, &silentWayland, &waylandDefault})
        ASSERT_TRUE(server->ok());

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
        {overTcp(forward), {}, nullptr, "xcb"},
        {overTcp(silentPort), {}, nullptr, std::nullopt},
        {overTcp(chatter), {}, nullptr, std::nullopt},
        {{}, "wayland-7", nullptr, "wayland"},
        {{}, runtimeFolder + "/wayland-7", nullptr, "wayland"},
        {{}, "wayland-8", nullptr, std::nullopt},
        {stillDead, "wayland-7", nullptr, "wayland"},
        {live, "wayland-9", nullptr, "xcb"},
        {live, "wayland-7", nullptr, ""},
        // The user's choice, each platform when it can draw.
        {{}, {}, "offscreen", "offscreen"},
        {stillDead, {}, "xcb", std::nullopt},
        {live, {}, "xcb", "xcb"},
        {{}, "wayland-9", "wayland", std::nullopt},
        {{}, "wayland-8", "wayland", std::nullopt},
        {{}, "wayland-7", "wayland:option", "wayland:option"},
        {{}, {}, "wayland", "wayland"}, // wayland-0, the default name
        {live, "wayland-9", "wayland;xcb", "xcb"},
        {stillDead, "wayland-9", "wayland;xcb", std::nullopt},
        {stillDead, "wayland-9", "wayland-egl;offscreen", "offscreen"},
    };
    // A silent display costs the whole wait: a shorter one, still far more
    // than the fakes need to answer.
    const auto wait = display::answerWait();
    display::setAnswerWait(std::chrono::milliseconds(1000));
    for (const Case& c : cases) {
        const EnvironmentScope scope(
            {{"DISPLAY", c.display.isEmpty() ? nullptr : c.display.constData()},
             {"WAYLAND_DISPLAY", c.wayland.isEmpty() ? nullptr : c.wayland.constData()},
             {"QT_QPA_PLATFORM", c.platform},
             {"XDG_RUNTIME_DIR", runtimeFolder.isEmpty() ? nullptr : runtimeFolder.constData()}});
        EXPECT_EQ(graphicalPlatform(), c.chosen)
            << c.display.constData() << " | " << c.wayland.constData() << " | "
            << (c.platform ? c.platform : "-");
    }
    display::setAnswerWait(wait);
}

// Without any display, with one that nothing answers behind, and with one
// that takes the connection and stays silent (an X port, a Wayland socket),
// the program says so in Italian and how to run a batch instead, and ends
// with status 1 within its wait; a platform the user names whose display is
// dead too, where the toolkit would abort.
TEST(WindowMode, WithoutADisplayThatAnswersTheProgramSaysSoAndHowToRunABatch) {
    const DeadXDisplay deadNumber(4242);
    const QByteArray& dead = deadNumber.display();
    ASSERT_FALSE(dead.isEmpty());
    TempFolder runtime;
    const FakeDisplay silentPort(FakeDisplay::Manner::Silent);
    const FakeDisplay silentSocket(FakeDisplay::Manner::Silent,
                                   QFile::encodeName(runtime.path("wayland-5")), false);
    ASSERT_TRUE(silentPort.ok() && silentPort.port() > 6000 && silentSocket.ok());
    const QString runtimeFolder = runtime.path();
    const QList<QList<std::pair<QString, QString>>> sessions = {
        {},
        {{u"DISPLAY"_qs, QString::fromLatin1(dead)}},
        {{u"WAYLAND_DISPLAY"_qs, u"wayland-9"_qs}, {u"XDG_RUNTIME_DIR"_qs, runtimeFolder}},
        {{u"DISPLAY"_qs, u"127.0.0.1:%1"_qs.arg(silentPort.port() - 6000)}},
        {{u"WAYLAND_DISPLAY"_qs, u"wayland-5"_qs}, {u"XDG_RUNTIME_DIR"_qs, runtimeFolder}},
        {{u"QT_QPA_PLATFORM"_qs, u"wayland"_qs},
         {u"WAYLAND_DISPLAY"_qs, u"wayland-9"_qs},
         {u"XDG_RUNTIME_DIR"_qs, runtimeFolder}},
        {{u"QT_QPA_PLATFORM"_qs, u"xcb"_qs}, {u"DISPLAY"_qs, QString::fromLatin1(dead)}},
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
