// The recording keys through the desktop portal's global shortcuts, against a stand-in portal on
// a private session bus: what is bound, activations reaching the hidden commands as the X11 keys
// do, a refusal, and the start-up note naming the commands where the portal has no shortcuts.
#include "SessionPieces.h"

#include "desktop/PortalShortcuts.h"

#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace tonvale::test;
using tonvale::PortalShortcuts;

namespace {

const QString standInProgram = QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale_test_portal_stand_in");

class Portal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        // Stands for a Wayland session, in which the portal is looked for. TearDown removes it so
        // that it does not reach tests outside this fixture.
        qputenv("WAYLAND_DISPLAY", "wayland-test");
    }
    void TearDown() override
    {
        qunsetenv("WAYLAND_DISPLAY");
        stop(standIn);
    }

    void startStandIn(const QStringList& options = {})
    {
        ASSERT_TRUE(startOnBus(standIn, bus, standInProgram, options)) << standIn.readAllStandardError().toStdString();
    }
    QDBusMessage askStandIn(const QString& method, const QList<QVariant>& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(PortalShortcuts::serviceName),
            QString::fromLatin1(PortalShortcuts::objectPath), QStringLiteral("io.github.tonvale.test.PortalStandIn"),
            method);
        call.setArguments(arguments);
        // Blocks without running the event loop, so an Activated signal takes effect only in the
        // processUntil that follows.
        return client.call(call);
    }

    PrivateBus bus;
    QDBusConnection client = bus.connect(QStringLiteral("portal-test"));
    QProcess standIn;
};

TEST_F(Portal, BindsBothKeysAndActivationsPressTheCommands)
{
    startStandIn();
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    ASSERT_NE(pieces.session.portalShortcuts(), nullptr);
    pieces.hotKeys.registerHotKeys(tv::sys::hwndFor(&pieces.window));
    EXPECT_TRUE(pieces.prompts.messageBoxes.empty()) << "the portal carries the keys";
    pieces.session.afterShow(false);
    // Creating the session and binding the keys each end in a Response signal, so the binding
    // completes only while events are handled.
    ASSERT_TRUE(processUntil([&] { return pieces.session.portalShortcuts()->bound(); }));

    EXPECT_EQ(askStandIn(QStringLiteral("Bound")).arguments().value(0).toStringList(),
        QStringList(
            { QStringLiteral("record|Start recording|CTRL+ALT+r"), QStringLiteral("stop|Stop recording|CTRL+ALT+s") }));

    askStandIn(QStringLiteral("Activate"), { QStringLiteral("record") });
    ASSERT_TRUE(processUntil([&] { return pieces.starts == 1; }));
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("stop") });
    ASSERT_TRUE(processUntil([&] { return pieces.stops == 1; }));
    // Another program's session, or a shortcut we never bound, presses nothing.
    askStandIn(QStringLiteral("ActivateElsewhere"), { QStringLiteral("record") });
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("other") });
    // This press is a marker. Signals arrive in the order sent, so once stops reaches 2 the two
    // before it have been handled, and starts still at 1 shows that they pressed nothing.
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("stop") });
    ASSERT_TRUE(processUntil([&] { return pieces.stops == 2; }));
    EXPECT_EQ(pieces.starts, 1);
}

TEST_F(Portal, ARefusedBindIsReportedAndPressesNothing)
{
    startStandIn({ QStringLiteral("--refuse-bind") });
    PortalShortcuts shortcuts(client, [](std::uint8_t) { ADD_FAILURE() << "pressed"; });
    QString reason;
    // Set before bind(), so that no failure can go unheard.
    shortcuts.failed = [&](const QString& text) { reason = text; };
    shortcuts.bind();
    ASSERT_TRUE(processUntil([&] { return !reason.isEmpty(); }));
    EXPECT_EQ(reason, QStringLiteral("The desktop portal did not bind the recording shortcuts (response 2)."));
    EXPECT_FALSE(shortcuts.bound());
    // The session was created although the bind was refused, so this signal carries the right
    // session path and must still be ignored. The wait below gives a wrong press time to show up.
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("record") });
    processUntil([] { return false; }, 200);
}

struct MissingCase {
    const char* name;
    QStringList standInOptions; // empty: no portal at all
    bool startStandIn;
};

void PrintTo(const MissingCase& c, std::ostream* out)
{
    *out << c.name;
}

class PortalMissing : public Portal, public ::testing::WithParamInterface<MissingCase> { };

TEST_P(PortalMissing, TheStartUpMessageNamesTheCommandsOnce)
{
    if (GetParam().startStandIn)
        startStandIn(GetParam().standInOptions);
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    // A portal that owns the name but lacks the interface is treated like no portal at all.
    EXPECT_EQ(pieces.session.portalShortcuts(), nullptr);
    pieces.hotKeys.registerHotKeys(tv::sys::hwndFor(&pieces.window));

    // Offscreen there are no X11 keys either, so the note follows the failure text.
    ASSERT_EQ(pieces.prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(pieces.prompts.messageBoxes[0].prompt,
        QStringLiteral("Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S\n\n")
            + QString::fromLatin1(PortalShortcuts::missingNote));
    // The comparison above takes the note from missingNote itself and would accept any wording;
    // these two lines check that it names both commands.
    EXPECT_TRUE(pieces.prompts.messageBoxes[0].prompt.contains(QStringLiteral("tonvale --record")));
    EXPECT_TRUE(pieces.prompts.messageBoxes[0].prompt.contains(QStringLiteral("tonvale --stop")));
}

// The first case leaves the portal's name without an owner; in the second the name is owned, but
// the version query gets an error.
INSTANTIATE_TEST_SUITE_P(Desktops, PortalMissing,
    ::testing::Values(MissingCase { "noPortal", {}, false },
        MissingCase { "portalWithoutShortcuts", { QStringLiteral("--without-shortcuts") }, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Stays outside the fixture, whose SetUp would set the Wayland variable.
TEST(PortalOutsideWayland, LeavesTheX11KeysAlone)
{
    PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon could not be started";
    qunsetenv("WAYLAND_DISPLAY");
    SessionPieces pieces(bus.connect(QStringLiteral("x11-test")));
    pieces.session.beforeLoad();
    EXPECT_EQ(pieces.session.portalShortcuts(), nullptr);
    EXPECT_FALSE(pieces.hotKeys.keysFromPortal);
    // A missing portal would also give a null pointer above. The empty note tells the cases apart:
    // outside Wayland the missing portal is not mentioned.
    EXPECT_TRUE(pieces.hotKeys.startupNote.isEmpty());
}

} // namespace
