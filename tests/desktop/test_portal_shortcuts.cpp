// The recording keys through the desktop portal's global shortcuts, against a stand-in portal on
// a private session bus: what is bound by backends that take the list from BindShortcuts or from
// CreateSession, keys left unbound told once with the commands to bind, activations reaching the
// hidden commands as the X11 keys do and only in the instance whose session they name, a refusal,
// and the start-up note naming the commands where the portal has no shortcuts.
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
        // The tests run offscreen, so this variable is what makes the session look for a portal;
        // PortalOutsideWayland checks the other side. It has to be set before beforeLoad.
        qputenv("WAYLAND_DISPLAY", "wayland-test");
    }
    void TearDown() override
    {
        qunsetenv("WAYLAND_DISPLAY");
        stop(standIn);
    }

    // A failed assertion in here ends only this helper, not the test that called it.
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
        return client.call(call);
    }

    // Handles all the stand-in has sent by now: it answers a call after every earlier one, and
    // what those set off (the box about unbound keys comes from a zero timer) runs here too.
    void settle()
    {
        askStandIn(QStringLiteral("Bound"));
        // The first pass handles what has arrived; a zero timer started by it may not be due until
        // the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Declared before client, whose initializer connects through it, and so destroyed after both
    // client and standIn.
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
    // Without a portal this same call raises one box offscreen, as PortalMissing checks.
    pieces.hotKeys.registerHotKeys(tv::sys::hwndFor(&pieces.window));
    EXPECT_TRUE(pieces.prompts.messageBoxes.empty()) << "the portal carries the keys";
    pieces.session.afterShow(false);
    ASSERT_TRUE(processUntil([&] { return pieces.session.portalShortcuts()->bound(); }));
    settle();
    EXPECT_TRUE(pieces.prompts.messageBoxes.empty()) << "both keys are bound";

    // Each entry joins the shortcut's id, its description and the requested trigger with a bar.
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
    // This press is a marker: it is sent after the two that must be ignored, so once stops goes
    // from 1 to 2 those have been handled, and starts still at 1 shows that neither pressed
    // record.
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("stop") });
    ASSERT_TRUE(processUntil([&] { return pieces.stops == 2; }));
    EXPECT_EQ(pieces.starts, 1);
}

TEST_F(Portal, ARefusedBindIsReportedAndPressesNothing)
{
    startStandIn({ QStringLiteral("--refuse-bind") });
    // The press callback itself fails the test, so a press at any moment, including during settle
    // below, is caught.
    PortalShortcuts shortcuts(client, [](std::uint8_t) { ADD_FAILURE() << "pressed"; });
    QString reason;
    shortcuts.failed = [&](const QString& text) { reason = text; };
    shortcuts.bind();
    ASSERT_TRUE(processUntil([&] { return !reason.isEmpty(); }));
    EXPECT_EQ(reason, QStringLiteral("The desktop portal did not bind the recording shortcuts (response 2)."));
    EXPECT_FALSE(shortcuts.bound());
    // Nothing can be waited for when no press is expected, so settle delivers whatever this
    // activation sent before the test ends.
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("record") });
    settle();
}

struct BackendCase {
    const char* name;
    QStringList standInOptions;
    // Kept in sorted order, because the test sorts the reported list before comparing. Its size is
    // also the number of presses expected.
    QStringList bound;
    QString told; // empty: nothing to tell
};

// googletest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const BackendCase& c, std::ostream* out)
{
    *out << c.name;
}

class PortalBackend : public Portal, public ::testing::WithParamInterface<BackendCase> { };

TEST_P(PortalBackend, WhatIsBoundPressesAndWhatIsNotIsToldOnce)
{
    startStandIn(GetParam().standInOptions);
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    ASSERT_NE(pieces.session.portalShortcuts(), nullptr);
    pieces.session.afterShow(false);
    const PortalShortcuts& shortcuts = *pieces.session.portalShortcuts();
    // Either outcome ends this wait. Where a text is expected, the box may still be pending on its
    // timer, hence the second wait below.
    ASSERT_TRUE(processUntil([&] { return shortcuts.bound() || !pieces.prompts.messageBoxes.empty(); }));
    if (!GetParam().told.isEmpty()) {
        ASSERT_TRUE(processUntil([&] { return !pieces.prompts.messageBoxes.empty(); }));
    }
    // Gives an unwanted box, or a second one, the chance to appear before the boxes are counted.
    settle();

    QStringList bound = shortcuts.boundShortcuts();
    bound.sort();
    EXPECT_EQ(bound, GetParam().bound);
    if (GetParam().told.isEmpty()) {
        EXPECT_TRUE(pieces.prompts.messageBoxes.empty());
    } else {
        // Fatal, because the next lines index the first box.
        ASSERT_EQ(pieces.prompts.messageBoxes.size(), 1u);
        EXPECT_EQ(pieces.prompts.messageBoxes[0].title, QStringLiteral("Hotkey Assign"));
        EXPECT_EQ(pieces.prompts.messageBoxes[0].prompt, GetParam().told);
    }
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("record") });
    askStandIn(QStringLiteral("Activate"), { QStringLiteral("stop") });
    // Both ids are activated whatever was bound, and only bound ones may press: with stop
    // declined, 1 start and 0 stops match a list of one; with both bound, 1 and 1 match two.
    ASSERT_TRUE(processUntil([&] { return pieces.starts + pieces.stops == int(GetParam().bound.size()); }));
}

// The arguments of unboundText say whether record and stop are bound, so stopDeclined passes true,
// false. The names become part of the test names and must be unique, with letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Backends, PortalBackend,
    ::testing::Values(
        BackendCase { "bindsBindShortcutsList", {}, { QStringLiteral("record"), QStringLiteral("stop") }, {} },
        BackendCase { "kde527BindsCreateSessionList", { QStringLiteral("--kde-5-27") },
            { QStringLiteral("record"), QStringLiteral("stop") }, {} },
        BackendCase { "stopDeclined", { QStringLiteral("--bind-only=record") }, { QStringLiteral("record") },
            PortalShortcuts::unboundText(true, false) },
        BackendCase { "recordDeclined", { QStringLiteral("--bind-only=stop") }, { QStringLiteral("stop") },
            PortalShortcuts::unboundText(false, true) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortalUnboundText, NamesTheKeysAndTheCommandsToBindInstead)
{
    const QString both = PortalShortcuts::unboundText(false, false);
    EXPECT_TRUE(both.contains(QStringLiteral("Ctrl+Alt+R")) && both.contains(QStringLiteral("Ctrl+Alt+S")));
    EXPECT_TRUE(both.contains(QStringLiteral("tonvale --record")) && both.contains(QStringLiteral("tonvale --stop")));
    const QString stopOnly = PortalShortcuts::unboundText(true, false);
    EXPECT_TRUE(stopOnly.contains(QStringLiteral("tonvale --stop")));
    // Looks for the bare option, so a mention of the record command in any form fails.
    EXPECT_FALSE(stopOnly.contains(QStringLiteral("Ctrl+Alt+R")) || stopOnly.contains(QStringLiteral("--record")));
    // With both keys bound there is nothing to tell, which BackendCase also writes as an empty
    // text.
    EXPECT_TRUE(PortalShortcuts::unboundText(true, true).isEmpty());
}

TEST_F(Portal, EachInstanceHasASessionOfItsOwnAndHearsOnlyIt)
{
    startStandIn();
    QDBusConnection otherClient = bus.connect(QStringLiteral("portal-test-other"));
    int firstStarts = 0;
    int secondStarts = 0;
    PortalShortcuts first(client, [&](std::uint8_t) { ++firstStarts; });
    PortalShortcuts second(otherClient, [&](std::uint8_t) { ++secondStarts; });
    // The binds run one after the other, so that sessions[0] below can be taken as the first
    // instance's and sessions[1] as the second's.
    first.bind();
    ASSERT_TRUE(processUntil([&] { return first.bound(); }));
    second.bind();
    ASSERT_TRUE(processUntil([&] { return second.bound(); }));

    const QStringList sessions = askStandIn(QStringLiteral("Sessions")).arguments().value(0).toStringList();
    ASSERT_EQ(sessions.size(), 2);
    // Compares only the part after the last slash, the token. The whole paths would differ anyway,
    // as they also carry each connection's bus name.
    EXPECT_NE(sessions[0].section(u'/', -1), sessions[1].section(u'/', -1)) << "tokens of their own";
    askStandIn(QStringLiteral("ActivateOn"), { sessions[0], QStringLiteral("record") });
    ASSERT_TRUE(processUntil([&] { return firstStarts == 1; }));
    askStandIn(QStringLiteral("ActivateOn"), { sessions[1], QStringLiteral("record") });
    ASSERT_TRUE(processUntil([&] { return secondStarts == 1; }));
    EXPECT_EQ(firstStarts, 1);
}

struct MissingCase {
    const char* name;
    QStringList standInOptions; // empty: no portal at all
    // False leaves the portal's service name without an owner on the bus.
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
    // A portal that lacks the shortcuts interface must end up the same as no portal: no object,
    // and the note in the box.
    EXPECT_EQ(pieces.session.portalShortcuts(), nullptr);
    pieces.hotKeys.registerHotKeys(tv::sys::hwndFor(&pieces.window));

    // Offscreen there are no X11 keys either, so the note follows the failure text.
    ASSERT_EQ(pieces.prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(pieces.prompts.messageBoxes[0].prompt,
        QStringLiteral("Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S\n\n")
            + QString::fromLatin1(PortalShortcuts::missingNote));
    // The comparison above would hold for whatever missingNote says, so the two commands are
    // looked for on their own.
    EXPECT_TRUE(pieces.prompts.messageBoxes[0].prompt.contains(QStringLiteral("tonvale --record")));
    EXPECT_TRUE(pieces.prompts.messageBoxes[0].prompt.contains(QStringLiteral("tonvale --stop")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PortalMissing,
    ::testing::Values(MissingCase { "noPortal", {}, false },
        MissingCase { "portalWithoutShortcuts", { QStringLiteral("--without-shortcuts") }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Portal, AWindowWithoutX11ShowsOnlyThePortalNote)
{
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    ASSERT_EQ(pieces.session.portalShortcuts(), nullptr);
    // What a native Wayland window sets: no X server to grab keys on.
    pieces.hotKeys.x11Keys = false;
    // The box is put together in this call, so x11Keys has to be cleared before it. The prompt is
    // then the note alone, without the failure text and blank line PortalMissing expects.
    pieces.hotKeys.registerHotKeys(tv::sys::hwndFor(&pieces.window));
    ASSERT_EQ(pieces.prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(pieces.prompts.messageBoxes[0].prompt, QString::fromLatin1(PortalShortcuts::missingNote));
    EXPECT_FALSE(pieces.prompts.messageBoxes[0].prompt.contains(QStringLiteral("Can not register")));
}

// Not built on the Portal fixture, whose SetUp would set WAYLAND_DISPLAY.
TEST(PortalOutsideWayland, LeavesTheX11KeysAlone)
{
    PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon could not be started";
    // Clears a value inherited from the desktop the tests are started on.
    qunsetenv("WAYLAND_DISPLAY");
    SessionPieces pieces(bus.connect(QStringLiteral("x11-test")));
    pieces.session.beforeLoad();
    EXPECT_EQ(pieces.session.portalShortcuts(), nullptr);
    EXPECT_FALSE(pieces.hotKeys.keysFromPortal);
    // No portal runs on this bus either, so a null object alone would not tell this from the
    // noPortal case. The empty note does: outside Wayland the user is not told about a missing
    // portal.
    EXPECT_TRUE(pieces.hotKeys.startupNote.isEmpty());
}

} // namespace
