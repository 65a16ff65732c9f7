// A host for the control in tests: loads GlassPane.ocx from the build's bin folder through the
// component layer, places one instance in a plain container widget and records what the control
// tells its host (events by dispatch id, changed property names). The extender moves the
// surface in twips of the container, as a form in twips would.
#pragma once

#include "base/Result.h"
#include "glasspane/Guids.h"

#include "com/ComponentLibrary.h"
#include "com/Control.h"
#include "com/Dispatch.h"
#include "com/PropertyBag.h"
#include "forms/Screen.h"
#include "gdi/Picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

namespace glasspane::testing {

// The parse result is dereferenced without a check, so the text must be a well-formed class id.
// The length is passed along because a string_view need not end in a null.
inline tv::com::Guid guid(std::string_view text)
{
    return *tv::com::Guid::parse(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

inline constexpr tv::com::DISPID kPaintPicture = 0x60030043;
inline constexpr tv::com::DISPID kCls = 0x60030030;
inline constexpr tv::com::DISPID kRefresh = 0x6003003A;
inline constexpr tv::com::DISPID kPoint = 0x60030039;
inline constexpr tv::com::DISPID kReplaceColor = 0x60030042;
inline constexpr tv::com::DISPID kTransparentColor = 0x68030025;
inline constexpr tv::com::DISPID kBackStyle = 0x68030024;
inline constexpr tv::com::DISPID kBorderStyle = 0x68030023;
inline constexpr tv::com::DISPID kScaleMode = 0x68030012;
inline constexpr tv::com::DISPID kAutoRedraw = 0x68030003;
inline constexpr tv::com::DISPID kCanvas = 0x68030002;
inline constexpr tv::com::DISPID kPicture = 0x68030015;
inline constexpr tv::com::DISPID kImage = 0x68030018;
inline constexpr tv::com::DISPID kMoveable = 0x68030001;
inline constexpr tv::com::DISPID kMoveStyle = 0x68030000;
// Event ids come in through the sink that TestSite gives the control and are compared with
// TestSite::events. They are never passed to get, let or call.
inline constexpr tv::com::DISPID kEventResize = 19;
inline constexpr tv::com::DISPID kEventMouseDown = 7;

// 190 is 0xBE, so both constants name one grey. With three equal channels it makes no difference
// in which order red and blue are packed; a key of another colour would need its own value for
// each layout.
inline constexpr QRgb kGrey = qRgb(190, 190, 190);
inline constexpr std::int32_t kGreyColour = 0xBEBEBE;

// A width x height picture of the grey key with a red square at (10, 10), 20 pixels wide.
inline tv::gdi::PicturePtr greyPicture(int width = 50, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kGrey);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is encoded below. The square covers pixels 10 to 29 both ways, which is why tests
    // probe (15, 15) for red and (2, 2) for the key.
    QPainter(&image).fillRect(10, 10, 20, 20, QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes go into the picture beside the pixels, because the persistence tests compare
    // pictures by their file bytes.
    image.save(&buffer, "PNG");
    return std::make_shared<tv::gdi::Picture>(image, bytes, tv::gdi::Picture::Kind::Png);
}

// A dispatch object whose members are found by name: the extender the control calls late-bound.
class NamedDispatch : public tv::com::IDispatch {
public:
    NamedDispatch(std::vector<QString> names, tv::com::InvokeFunction invoke)
        : m_names(std::move(names))
        , m_invoke(std::move(invoke))
    {
    }
    // Ids must have room for as many entries as names. An unknown name fails the whole call, yet
    // the other names are still resolved: on the extender, "top" and "Width" give 2 and
    // DISPID_UNKNOWN with DISP_E_UNKNOWNNAME.
    tv::com::HResult GetIDsOfNames(std::span<const QString> names, std::span<tv::com::DISPID> ids) override
    {
        tv::com::HResult result = tv::com::S_OK;
        for (std::size_t i = 0; i < names.size(); ++i) {
            ids[i] = tv::com::DISPID_UNKNOWN;
            // An id is the name's position plus one, so the order of the list given to the
            // constructor fixes the ids. With a name listed twice the later position wins, as the
            // loop does not stop at a match.
            for (std::size_t k = 0; k < m_names.size(); ++k)
                if (m_names[k].compare(names[i], Qt::CaseInsensitive) == 0)
                    ids[i] = tv::com::DISPID(k + 1);
            if (ids[i] == tv::com::DISPID_UNKNOWN)
                result = tv::com::DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    tv::com::HResult Invoke(tv::com::DISPID id, std::uint16_t flags, std::span<tv::com::Variant> arguments,
        tv::com::Variant* result, tv::com::ExceptionInfo*) override
    {
        return m_invoke(id, flags, arguments, result);
    }

private:
    std::vector<QString> m_names;
    tv::com::InvokeFunction m_invoke;
};

// The host's side of the control: it records what the control reports and carries out the moves
// the control asks for. Tests read the public members directly.
class TestSite : public tv::com::ControlSite {
public:
    explicit TestSite(QWidget* container)
        : m_container(container)
    {
        // This lambda and the extender's hold a plain this, so neither object may be invoked once
        // the site is gone.
        m_sink = tv::com::makeFunctionDispatch(
            [this](tv::com::DISPID id, std::uint16_t, std::span<tv::com::Variant>, tv::com::Variant*) {
                events.push_back(id);
                return tv::com::S_OK;
            });
        // The order of these names must match kLeft, kTop and kMove, since NamedDispatch numbers
        // them from 1.
        m_extender = std::make_shared<NamedDispatch>(
            std::vector<QString> { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Move") },
            [this](tv::com::DISPID id, std::uint16_t flags, std::span<tv::com::Variant> arguments,
                tv::com::Variant* result) { return extend(id, flags, arguments, result); });
    }

    QWidget* container() override { return m_container; }
    tv::gdi::Font ambientFont() override { return ambient; }
    // Clearing extenderWorks makes the site answer with no extender at all, as a host without one
    // would.
    tv::com::DispatchPtr extender() override { return extenderWorks ? m_extender : nullptr; }
    void propertyChanged(const QString& name) override { changed.push_back(name); }
    tv::com::DispatchPtr eventSink() override { return m_sink; }

    int count(tv::com::DISPID id) const { return int(std::count(events.begin(), events.end(), id)); }

    // Set from outside once the control has a surface. The extender dereferences it unchecked, so
    // it must be set before the control reads Left or Top or calls Move.
    QWidget* surface = nullptr;
    tv::gdi::Font ambient; // the container's font
    std::vector<tv::com::DISPID> events;
    std::vector<QString> changed;
    std::vector<QPoint> moves; // in pixels of the container
    bool extenderWorks = true;

private:
    // The extender answers by name only (GetIDsOfNames of a function dispatch gives the ids).
    tv::com::HResult extend(
        tv::com::DISPID id, std::uint16_t, std::span<tv::com::Variant> arguments, tv::com::Variant* result)
    {
        const double tx = tv::forms::Screen::TwipsPerPixelX();
        const double ty = tv::forms::Screen::TwipsPerPixelY();
        switch (id) {
        case kLeft:
            // A caller that wants no value may pass a null result. At 15 twips a pixel, a surface
            // at x = 20 reads as 300.
            if (result)
                *result = tv::com::Variant(float(surface->x() * tx));
            return tv::com::S_OK;
        case kTop:
            if (result)
                *result = tv::com::Variant(float(surface->y() * ty));
            return tv::com::S_OK;
        case kMove: {
            // Left and top come first and second, and at least two arguments are needed; one that
            // does not convert counts as 0. Rounding to the nearest pixel keeps a small float
            // error from landing a pixel short: 749.9 / 15 gives 50, where truncation would give
            // 49.
            const QPoint to(int(std::lround(arguments[0].toR8().value_or(0) / tx)),
                int(std::lround(arguments[1].toR8().value_or(0) / ty)));
            surface->move(to);
            // Recorded even when the position is unchanged, so the size of moves counts the calls.
            moves.push_back(to);
            return tv::com::S_OK;
        }
        default:
            return tv::com::DISP_E_MEMBERNOTFOUND;
        }
    }

public:
    static constexpr tv::com::DISPID kLeft = 1, kTop = 2, kMove = 3;

private:
    QWidget* m_container;
    tv::com::DispatchPtr m_sink;
    tv::com::DispatchPtr m_extender;
};

// One control in a shown container.
class ControlHost {
public:
    // A constructor cannot report a failed assertion to its test, so each failure leaves its text
    // in failure and returns early. Tests check loaded() before they use the host.
    explicit ControlHost(QRect geometry = QRect(20, 20, 50, 48))
    {
        // Pins the scale so that expected values do not depend on the display: a surface 50 pixels
        // wide is 750 twips.
        tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
        container.resize(300, 200);
        container.setAutoFillBackground(true);
        auto library = tv::com::ComponentLibrary::open(QStringLiteral(TONVALE_BINARY_DIR "/bin/GlassPane.ocx"));
        if (!library) {
            failure = library.error().toString();
            return;
        }
        auto created = (*library)->create<tv::com::Control>(guid(CLSID_GlassPane));
        if (!created) {
            failure = created.error().toString();
            return;
        }
        control = *created;
        site = std::make_shared<TestSite>(&container);
        if (const tv::com::HResult sited = control->SetSite(site); sited.failed()) {
            failure = sited.toString();
            // Without a control, loaded() is false and the destructor does not try to unsite it.
            control.reset();
            return;
        }
        site->surface = control->surface();
        control->surface()->setGeometry(geometry);
        dispatch = control->dispatch();
        container.show();
    }
    ~ControlHost()
    {
        // Runs while the container and the site still exist, since members are destroyed only
        // after this body.
        if (control)
            (void)control->SetSite(nullptr); // teardown
    }

    // The accessors below dereference control and dispatch unchecked, so this must hold before
    // they are used.
    bool loaded() const { return control && dispatch; }
    QWidget* surface() const { return control->surface(); }

    [[nodiscard]] tv::base::Result<tv::com::Variant, tv::com::HResult> get(tv::com::DISPID id)
    {
        return tv::com::invoke(*dispatch, id, tv::com::DISPATCH_PROPERTYGET);
    }
    tv::com::HResult let(tv::com::DISPID id, tv::com::Variant value)
    {
        tv::com::Variant arguments[] { std::move(value) };
        auto result = tv::com::invoke(*dispatch, id, tv::com::DISPATCH_PROPERTYPUT, arguments);
        return result ? tv::com::S_OK : result.error();
    }
    // For properties that hold an object, such as Picture and Font, which are assigned by
    // reference rather than with let.
    tv::com::HResult setRef(tv::com::DISPID id, tv::com::Variant value)
    {
        tv::com::Variant arguments[] { std::move(value) };
        auto result = tv::com::invoke(*dispatch, id, tv::com::DISPATCH_PROPERTYPUTREF, arguments);
        return result ? tv::com::S_OK : result.error();
    }
    // Arguments go in the order they are written, first one first.
    [[nodiscard]] tv::base::Result<tv::com::Variant, tv::com::HResult> call(
        tv::com::DISPID id, std::vector<tv::com::Variant> arguments = {})
    {
        return tv::com::invoke(*dispatch, id, tv::com::DISPATCH_METHOD, arguments);
    }
    // PaintPicture(picture, 0, 0), as the recorder paints its buttons.
    tv::com::HResult paint(const tv::gdi::PicturePtr& picture)
    {
        auto result
            = call(kPaintPicture, { tv::com::Variant(picture), tv::com::Variant(0.0f), tv::com::Variant(0.0f) });
        return result ? tv::com::S_OK : result.error();
    }
    // Loads stored properties, the host's stored form as the recorder keeps it by default.
    tv::com::HResult load(tv::com::PropertyBag& bag) { return control->Load(bag); }
    // The bag holds this one row, so the load also puts the other stored properties back to their
    // defaults. Call it before setting anything that should last.
    tv::com::HResult loadGreyKey()
    {
        tv::com::PropertyBag bag;
        bag.store(QStringLiteral("TransparentColor"), tv::com::Variant(kGreyColour));
        return load(bag);
    }

    // Declared first and so destroyed last: the site keeps a plain pointer to it.
    QWidget container;
    std::shared_ptr<TestSite> site;
    std::shared_ptr<tv::com::Control> control;
    tv::com::DispatchPtr dispatch;
    QString failure;
};

} // namespace glasspane::testing
