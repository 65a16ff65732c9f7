// The control as a host sees it: loaded from GlassPane.ocx through the component layer, driven by
// dispatch id, its surface's shape (the window mask) checked pixel by pixel.
#include "ControlHost.h"

#include "gdi/Gdi.h"
#include "system/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace glasspane::testing;
using tv::com::Variant;

namespace {

// Tells whether a point of the surface is visible. Qt reports an empty region when no mask is set,
// and then the whole rectangle counts. A control that is cut out completely therefore needs a mask
// that is not empty, or it would be taken here for fully visible.
bool shows(QWidget* surface, QPoint point)
{
    return surface->mask().isEmpty() ? surface->rect().contains(point) : surface->mask().contains(point);
}

// A window procedure is a plain function and cannot carry a test's state, so the counter and the
// former procedure are globals. Each test that installs the procedure resets the counter itself.
int g_setRedrawOff = 0;
tv::sys::LONG g_previousProcedure = 0;

// Counts WM_SETREDRAW messages that switch redrawing off, which the tests take as the sign of one
// image being applied to the surface. Each message is passed on to the former procedure, so the
// window goes on working as before.
tv::sys::LRESULT countingProcedure(
    tv::sys::HWND hwnd, tv::sys::UINT message, tv::sys::WPARAM wParam, tv::sys::LPARAM lParam)
{
    if (message == tv::sys::WM_SETREDRAW && wParam == 0)
        ++g_setRedrawOff;
    return tv::sys::CallWindowProcA(g_previousProcedure, hwnd, message, wParam, lParam);
}

// processEvents returns as soon as nothing is pending, so it is called again until the time is up.
// That gives timers which fire later in the span their turn.
void processEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Gives each test a fresh control whose key colour is grey.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use host
        // without checking it again.
        ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
        ASSERT_EQ(host.loadGreyKey(), tv::com::S_OK);
    }
    ControlHost host;
};

} // namespace

TEST_F(ControlTest, PaintPictureShowsThePictureWithItsGreyCutOut)
{
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    QWidget* surface = host.surface();
    // The square covers 10 to 29 on both axes, so these four points sit just inside and just
    // outside two of its corners.
    EXPECT_TRUE(shows(surface, { 10, 10 }));
    EXPECT_TRUE(shows(surface, { 29, 29 }));
    EXPECT_FALSE(shows(surface, { 9, 10 }));
    EXPECT_FALSE(shows(surface, { 30, 29 }));
    EXPECT_FALSE(shows(surface, { 0, 0 }));
    EXPECT_EQ(surface->grab().toImage().pixel(15, 15), qRgb(255, 0, 0));
    // Point reads the inner image, also where the pixel is cut out (coordinates in twips).
    auto grey = host.call(kPoint, { Variant(float(2 * 15)), Variant(float(2 * 15)) });
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->toI4().value(), kGreyColour);
}

TEST_F(ControlTest, ClsWithoutPictureCutsOutTheWholeControl)
{
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    // No Picture property is set, so Cls leaves nothing but the background, and that has the key
    // colour.
    ASSERT_TRUE(host.call(kCls));
    for (QPoint point : { QPoint(0, 0), QPoint(15, 15), QPoint(49, 47) })
        EXPECT_FALSE(shows(host.surface(), point)) << point.x() << "," << point.y();
    EXPECT_EQ(host.surface()->childAt(15, 15), nullptr);
}

TEST_F(ControlTest, AutoRedrawFalseHoldsTheSurfaceUntilRefresh)
{
    ASSERT_EQ(host.let(kAutoRedraw, Variant(false)), tv::com::S_OK);
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    EXPECT_FALSE(shows(host.surface(), { 15, 15 })); // Image has it, the surface not yet
    // 225 twips is pixel 15, inside the red square. A COLORREF keeps red in its lowest byte, hence
    // 0x0000FF below.
    auto red = host.call(kPoint, { Variant(float(15 * 15)), Variant(float(15 * 15)) });
    EXPECT_EQ(red->toI4().value(), 0x0000FF);
    ASSERT_TRUE(host.call(kRefresh));
    EXPECT_TRUE(shows(host.surface(), { 15, 15 }));
}

TEST_F(ControlTest, RefreshWithAutoRedrawDoesNotReapplyTheImage)
{
    const tv::sys::HWND window = tv::sys::hwndFor(host.surface());
    // SetWindowLongA returns the procedure it replaces. countingProcedure forwards to it, so it
    // must be stored before the window gets its next message.
    g_previousProcedure = tv::sys::SetWindowLongA(window, tv::sys::GWL_WNDPROC, countingProcedure);
    ASSERT_NE(g_previousProcedure, 0);
    g_setRedrawOff = 0;
    ASSERT_TRUE(host.call(kRefresh));
    // While AutoRedraw is on, the surface already shows the image, so Refresh has nothing to
    // apply.
    EXPECT_EQ(g_setRedrawOff, 0);
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    // Painting does apply the image, once. It also proves that the counter works, so the zero
    // above means something.
    EXPECT_EQ(g_setRedrawOff, 1);
}

TEST_F(ControlTest, TwoCanvasReadsGiveOneDeferredRefresh)
{
    const tv::sys::HWND window = tv::sys::hwndFor(host.surface());
    g_previousProcedure = tv::sys::SetWindowLongA(window, tv::sys::GWL_WNDPROC, countingProcedure);
    g_setRedrawOff = 0;
    // Both reads happen before the event loop runs again, so the refresh each one asks for must
    // merge into a single one.
    auto first = host.get(kCanvas);
    auto second = host.get(kCanvas);
    ASSERT_TRUE(first && second);
    auto canvas = first->toObject().value();
    // Runs from the origin to pixel (49, 47), the last one of the 50 by 48 surface, as 735 and 705
    // twips. "BF" makes the line a filled box, so the whole image turns green and nothing of the
    // key colour is left in it.
    Variant line[] { Variant(0.0f), Variant(0.0f), Variant(float(49 * 15)), Variant(float(47 * 15)),
        Variant(std::int32_t(0x00FF00)), Variant(u"BF") };
    ASSERT_TRUE(tv::com::callMethod(*canvas, QStringLiteral("Line"), line));
    EXPECT_EQ(g_setRedrawOff, 0); // nothing reaches the surface before the tick
    // The deferred refresh arrives through the event loop, which does not run by itself inside a
    // test.
    processEventsFor(50);
    EXPECT_EQ(g_setRedrawOff, 1);
    EXPECT_TRUE(shows(host.surface(), { 25, 25 }));
}

struct ClickCase {
    const char* what;
    std::vector<QEvent::Type> sent; // left-button events at one point, as the window system delivers them
    std::vector<tv::com::DISPID> raised; // MouseDown 7, MouseUp 9, Click 2, DblClick 3
};

// Takes the loaded host from ControlTest and the event sequence from the parameter.
class Clicks : public ControlTest, public ::testing::WithParamInterface<ClickCase> { };

TEST_P(Clicks, RaiseTheEventsOfAPictureBox)
{
    QWidget* surface = host.surface();
    const QPointF at(15, 15);
    // Events raised while the control was loaded and placed do not belong to the click.
    host.site->events.clear();
    for (QEvent::Type type : GetParam().sent) {
        // Qt's buttons value describes the state after the event, so on a release the left button
        // is no longer among those held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    }
    std::vector<tv::com::DISPID> raised;
    // Keeps the four ids that make up a click and ignores whatever else the control raises; their
    // order is part of the check.
    for (tv::com::DISPID id : host.site->events)
        if (id == 2 || id == 3 || id == 7 || id == 9)
            raised.push_back(id);
    EXPECT_EQ(raised, GetParam().raised);
}

constexpr auto kPress = QEvent::MouseButtonPress;
constexpr auto kRelease = QEvent::MouseButtonRelease;
constexpr auto kDouble = QEvent::MouseButtonDblClick;

// A double-click event raises DblClick in place of MouseDown only when a click on this surface
// came before it. That is why the second case ends with 3, 9 while the third, which opens with the
// same event, starts with 7.
INSTANTIATE_TEST_SUITE_P(Control, Clicks,
    ::testing::Values(ClickCase { "Click", { kPress, kRelease }, { 7, 9, 2 } },
        // The second release of a double click follows no MouseDown.
        ClickCase { "DoubleClick", { kPress, kRelease, kDouble, kRelease }, { 7, 9, 2, 3, 9 } },
        // The first click went to another window: here it is a plain click.
        ClickCase { "DoubleClickBegunElsewhere", { kDouble, kRelease }, { 7, 9, 2 } }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ControlTest, TransparentColorLetKeepsCuttingTheLoadedColour)
{
    // Larger than the 50 by 48 picture, so (55, 55) shows the background while (2, 2) lies in the
    // picture.
    host.surface()->resize(60, 60);
    ASSERT_EQ(host.setRef(kPicture, Variant(greyPicture())), tv::com::S_OK);
    EXPECT_FALSE(shows(host.surface(), { 55, 55 })); // outside the picture: the grey background
    // The let changes the background and the value read back, but the colour being cut out stays
    // the one loaded from the property bag.
    ASSERT_EQ(host.let(kTransparentColor, Variant(std::int32_t(0x00FF00))), tv::com::S_OK);
    EXPECT_EQ(host.get(kTransparentColor)->toI4().value(), 0x00FF00);
    EXPECT_FALSE(shows(host.surface(), { 2, 2 })); // the picture's grey is still cut out
    EXPECT_TRUE(shows(host.surface(), { 55, 55 })); // the new background is not
    EXPECT_EQ(host.surface()->grab().toImage().pixel(55, 55), qRgb(0, 255, 0));
}

TEST_F(ControlTest, OpaqueBackStyleShowsTheWholeRectangle)
{
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    // 1 is the opaque style: the key colour is drawn like any other and no pixel is cut out.
    ASSERT_EQ(host.let(kBackStyle, Variant(std::int16_t(1))), tv::com::S_OK);
    EXPECT_TRUE(shows(host.surface(), { 0, 0 }));
    EXPECT_EQ(host.surface()->grab().toImage().pixel(1, 1), kGrey);
}

TEST_F(ControlTest, BorderStyleAndScaleModeRaiseResize)
{
    // Setting up the host may already have raised Resize, so the counts are taken relative to this
    // one.
    const int before = host.site->count(kEventResize);
    ASSERT_EQ(host.let(kBorderStyle, Variant(std::int16_t(1))), tv::com::S_OK);
    EXPECT_EQ(host.site->count(kEventResize), before + 1);
    ASSERT_EQ(host.let(kScaleMode, Variant(std::int16_t(3))), tv::com::S_OK);
    EXPECT_EQ(host.site->count(kEventResize), before + 2);
    // changed keeps the order of the notifications, so the last entry belongs to the let just
    // made.
    EXPECT_EQ(host.site->changed.back(), QStringLiteral("ScaleMode"));
}

TEST_F(ControlTest, ReplaceColorSwapsTheKeyColourOnTheSurface)
{
    ASSERT_EQ(host.let(kScaleMode, Variant(std::int16_t(3))), tv::com::S_OK);
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    // The colour to be replaced comes first, its replacement second: red turns into the grey key.
    // In the other order the grey would turn red and the square would stay visible.
    ASSERT_TRUE(host.call(kReplaceColor, { Variant(std::int32_t(0x0000FF)), Variant(kGreyColour) }));
    EXPECT_FALSE(shows(host.surface(), { 15, 15 })); // the red square is now the key colour
}

TEST_F(ControlTest, DrawingThroughHdcReachesTheSurfaceNotTheImage)
{
    // Opaque, so the grey background is not cut away and the pixel set below can be seen in the
    // grab.
    ASSERT_EQ(host.let(kBackStyle, Variant(std::int16_t(1))), tv::com::S_OK);
    auto dc = host.get(0x68030007);
    ASSERT_TRUE(dc);
    // The property read above hands out a device context as a 32-bit integer, which SetPixel takes
    // as its handle.
    tv::gdi::SetPixel(dc->toI4().value(), 5, 5, 0x00FF00);
    EXPECT_EQ(host.surface()->grab().toImage().pixel(5, 5), qRgb(0, 255, 0));
    // Point reads the inner image, which drawing through the handle does not touch, so the pixel
    // is still grey there.
    EXPECT_EQ(host.call(kPoint, { Variant(float(5 * 15)), Variant(float(5 * 15)) })->toI4().value(), kGreyColour);
    EXPECT_NE(host.get(0x68030019)->toI4().value(), 0); // hwnd, the surface's
}

// One call that must be refused. flags decides between a method call and a property put on the
// same id. what also becomes the test's name, so it must stay unique after its punctuation and
// blanks are replaced.
struct DispatchErrorCase {
    const char* what;
    tv::com::DISPID id;
    std::uint16_t flags;
    std::vector<Variant> arguments;
    tv::com::HResult expected;
};

class DispatchErrors : public ::testing::TestWithParam<DispatchErrorCase> { };

TEST_P(DispatchErrors, FailWithTheirCodeAndChangeNothing)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    // Starts from the control's defaults, with no stored properties loaded.
    ASSERT_EQ(host.control->InitNew(), tv::com::S_OK);
    // Counted after InitNew, so that changes announced by the initialisation are not blamed on the
    // call under test.
    const std::size_t notifications = host.site->changed.size();
    // Invoke takes a span of mutable variants while the parameter is const, so it works on a copy.
    std::vector<Variant> arguments = GetParam().arguments;
    tv::com::ExceptionInfo exception;
    tv::com::HResult code = host.dispatch->Invoke(GetParam().id, GetParam().flags, arguments, nullptr, &exception);
    // An error raised by the member itself arrives as DISP_E_EXCEPTION with its own code in the
    // exception record. Unwrapping it lets the table list both kinds in a single column.
    if (code == tv::com::DISP_E_EXCEPTION)
        code = exception.code;
    EXPECT_EQ(code, GetParam().expected);
    EXPECT_EQ(host.site->changed.size(), notifications);
}

// Codes of the form 0x800Axxxx carry a Basic runtime error number in their low word: 0x0005 is 5,
// 0x017C is 380 and 0x01E1 is 481. The enum cases separate two failures: 32768 does not fit 16
// bits and overflows in the conversion, while 2 fits but is no value BorderStyle accepts.
INSTANTIATE_TEST_SUITE_P(Control, DispatchErrors,
    ::testing::Values(
        DispatchErrorCase { "unknown member", 0x12345, tv::com::DISPATCH_METHOD, {}, tv::com::DISP_E_MEMBERNOTFOUND },
        DispatchErrorCase { "enum above 32767", kBackStyle, tv::com::DISPATCH_PROPERTYPUT,
            { Variant(std::int32_t(32768)) }, tv::com::DISP_E_OVERFLOW },
        DispatchErrorCase { "enum below -32768", kScaleMode, tv::com::DISPATCH_PROPERTYPUT,
            { Variant(std::int32_t(-32769)) }, tv::com::DISP_E_OVERFLOW },
        DispatchErrorCase { "enum out of its range", kBorderStyle, tv::com::DISPATCH_PROPERTYPUT,
            { Variant(std::int16_t(2)) }, tv::com::HResult(0x800A017Cu) },
        DispatchErrorCase { "text for a number", kTransparentColor, tv::com::DISPATCH_PROPERTYPUT, { Variant(u"grey") },
            tv::com::DISP_E_TYPEMISMATCH },
        DispatchErrorCase { "let of a read-only property", kImage, tv::com::DISPATCH_PROPERTYPUT,
            { Variant(std::int32_t(0)) }, tv::com::DISP_E_MEMBERNOTFOUND },
        DispatchErrorCase { "PaintPicture without Y1", kPaintPicture, tv::com::DISPATCH_METHOD,
            { Variant(greyPicture()), Variant(0.0f) }, tv::com::DISP_E_BADPARAMCOUNT },
        DispatchErrorCase { "PaintPicture with a text as picture", kPaintPicture, tv::com::DISPATCH_METHOD,
            { Variant(u"pic"), Variant(0.0f), Variant(0.0f) }, tv::com::DISP_E_TYPEMISMATCH },
        DispatchErrorCase { "Scale_ with one corner", 0x6003003B, tv::com::DISPATCH_METHOD,
            { Variant(0.0f), Variant(0.0f) }, tv::com::HResult(0x800A0005u) },
        DispatchErrorCase { "ScaleX from an unknown mode", 0x6003003C, tv::com::DISPATCH_METHOD,
            { Variant(1.0f), Variant(std::int16_t(42)) }, tv::com::HResult(0x800A0005u) },
        DispatchErrorCase { "ScaleX to an unknown mode", 0x6003003C, tv::com::DISPATCH_METHOD,
            { Variant(1.0f), Variant(std::int16_t(1)), Variant(std::int16_t(42)) }, tv::com::HResult(0x800A0005u) },
        DispatchErrorCase { "ScaleY from a negative mode", 0x6003003D, tv::com::DISPATCH_METHOD,
            { Variant(1.0f), Variant(std::int16_t(-1)), Variant(std::int16_t(1)) }, tv::com::HResult(0x800A0005u) },
        DispatchErrorCase { "PaintPicture with no picture", kPaintPicture, tv::com::DISPATCH_METHOD,
            { Variant(tv::gdi::PicturePtr {}), Variant(0.0f), Variant(0.0f) }, tv::com::HResult(0x800A01E1u) },
        DispatchErrorCase { "PaintPicture with an empty picture", kPaintPicture, tv::com::DISPATCH_METHOD,
            { Variant(tv::gdi::PicturePtr(
                  std::make_shared<tv::gdi::Picture>(QImage(), QByteArray(), tv::gdi::Picture::Kind::None))),
                Variant(0.0f), Variant(0.0f) },
            tv::com::HResult(0x800A01E1u) }),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "enum above 32767" becomes
        // "enum_above_32767". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ControlLibrary, ExportsAndClassFactory)
{
    auto library = tv::com::ComponentLibrary::open(QStringLiteral(TONVALE_BINARY_DIR "/bin/GlassPane.ocx"));
    ASSERT_TRUE(library) << library.error().toString().toStdString();
    // This is the id of an interface, not of a class, so the library has no factory for it.
    EXPECT_EQ((*library)->getClassFactory(guid(glasspane::IID__GlassPane)).error(), tv::com::CLASS_E_CLASSNOTAVAILABLE);
    {
        auto control = (*library)->create<tv::com::Control>(guid(glasspane::CLSID_GlassPane));
        ASSERT_TRUE(control);
        // The library must refuse to be unloaded while an object of its own is alive. The inner
        // scope destroys the control, after which the same question is answered with S_OK.
        EXPECT_EQ((*library)->canUnloadNow(), tv::com::S_FALSE);
        EXPECT_NE((*control)->QueryInterface(guid(glasspane::IID__GlassPane)), nullptr);
    }
    EXPECT_EQ((*library)->canUnloadNow(), tv::com::S_OK);
}

TEST(ControlLibrary, CarriesItsResources)
{
    // Loading the library registers its Qt resources with the process, so it has to be open before
    // the ":/glasspane" paths below can be read.
    auto library = tv::com::ComponentLibrary::open(QStringLiteral(TONVALE_BINARY_DIR "/bin/GlassPane.ocx"));
    ASSERT_TRUE(library);
    QImage toolbox(QStringLiteral(":/glasspane/BITMAP/30000.bmp"));
    EXPECT_EQ(toolbox.size(), QSize(16, 15));
    QFile bitmap(QStringLiteral(":/glasspane/BITMAP/30000.bmp"));
    ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
    // In a BMP file the bit count sits at offset 28: 14 bytes of file header plus 14 into the info
    // header. The byte is read as unsigned.
    EXPECT_EQ(quint8(bitmap.readAll().at(28)), 24); // bits per pixel in the header
    // The files are compared whole, so they must hold the bare id without a trailing newline.
    const std::pair<const char*, std::string_view> custom[] { { ":/glasspane/CUSTOM/1.txt", glasspane::IID__GlassPane },
        { ":/glasspane/CUSTOM/2.txt", glasspane::DIID___GlassPane } };
    for (auto [path, id] : custom) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_EQ(file.readAll().toStdString(), id);
    }
    QFile typeLib(QStringLiteral(":/glasspane/TYPELIB/1.json"));
    // The type library built into the control must match the one in the source tree byte for byte.
    QFile source(QStringLiteral(TONVALE_SOURCE_DIR "/glasspane/resources/TYPELIB/1.json"));
    ASSERT_TRUE(typeLib.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(typeLib.readAll(), source.readAll());
    QFile version(QStringLiteral(":/glasspane/VERSION/1.txt"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), "1.0.0.0");
}

TEST(ControlLibrary, RegistersFindsAndUnregistersItself)
{
    // A temporary data folder, deleted at the end of the test, takes the registration in place of
    // the user's own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Must be set before registerServer and before the registry object is made, since both find
    // their storage through it; the path check below confirms that they did.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString file = QStringLiteral(TONVALE_BINARY_DIR "/bin/GlassPane.ocx");
    auto library = tv::com::ComponentLibrary::open(file);
    ASSERT_TRUE(library);
    ASSERT_EQ((*library)->registerServer(), tv::com::S_OK);

    const tv::com::ComponentRegistry registry;
    EXPECT_TRUE(registry.path().startsWith(home.path()));
    auto record = registry.findClass(guid(glasspane::CLSID_GlassPane));
    // Two layers are unwrapped: the outer one tells whether the lookup worked, the inner one
    // whether the class is registered. After unregistering, the lookup still works but the inner
    // value is missing.
    ASSERT_TRUE(record && record->has_value());
    const tv::com::ClassRecord& found = **record;
    // Canonical paths are compared, so links or relative parts in either spelling make no
    // difference.
    EXPECT_EQ(QFileInfo(found.serverPath).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(found.threadingModel, QStringLiteral("Apartment"));
    EXPECT_EQ(found.progId, QStringLiteral("GlassPaneLib.GlassPane"));
    EXPECT_EQ(found.typeLibId, guid(glasspane::LIBID_GlassPaneLib));
    EXPECT_EQ(found.typeLibVersion, QStringLiteral("1.0"));
    EXPECT_TRUE(found.control);
    // The entry ends in a comma and the resource number, the same 30000 under which the toolbox
    // bitmap is stored in the library.
    EXPECT_TRUE(found.toolboxBitmap.endsWith(QStringLiteral(",30000")));
    EXPECT_EQ(found.miscStatus, 0x30191u);
    EXPECT_EQ(
        registry.clsidFromProgId(QStringLiteral("GlassPaneLib.GlassPane")).value(), guid(glasspane::CLSID_GlassPane));
    auto typeLib = registry.findTypeLib(guid(glasspane::LIBID_GlassPaneLib));
    ASSERT_TRUE(typeLib && typeLib->has_value());
    EXPECT_EQ((*typeLib)->locale, 0u);

    {
        // This time the control is created by way of the registry record, not from the library
        // opened above. Its scope ends before the class is unregistered.
        auto control
            = tv::com::createControl(guid(glasspane::CLSID_GlassPane), QStringLiteral("GlassPane.ocx"), registry);
        ASSERT_TRUE(control) << control.error();
    }

    ASSERT_EQ((*library)->unregisterServer(), tv::com::S_OK);
    EXPECT_FALSE(registry.findClass(guid(glasspane::CLSID_GlassPane))->has_value());
    EXPECT_FALSE(registry.findTypeLib(guid(glasspane::LIBID_GlassPaneLib))->has_value());
    // A null array means the variable was not set at all, as opposed to set but empty. Putting
    // back exactly the former state keeps later tests in this process unaffected.
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}
