// A tiny component file for the host tests: one control class with a caption, a 16-bit value
// that notifies its host, and a method that raises an event whose argument the host may change.
#include "com/ClassFactory.h"
#include "com/Control.h"
#include "com/DispatchTable.h"
#include "com/ServerExports.h"
#include "com/ServerRegistration.h"

#include <QWidget>
#include <atomic>

using namespace tv::com;

namespace {

// DllGetClassObject answers to this id and registration() records it. The host test parses the
// same id from text, so the two must change together.
constexpr Guid CLSID_TestPane { 0x5A6223EC, 0x46EF, 0x4C87, { 0x83, 0x54, 0x80, 0x7D, 0xCC, 0xF9, 0xFF, 0x1B } };
constexpr Guid LIBID_TestPaneLib { 0x2ED385A5, 0xF684, 0x4455, { 0x9C, 0x8A, 0xE5, 0x75, 0xBB, 0x92, 0x1D, 0x96 } };

// TestPane objects alive in this module: raised by the constructor, lowered by the destructor and
// read by DllCanUnloadNow. Class factories are not counted.
std::atomic<int> liveObjects { 0 };

class TestPane final : public Control, public TableDispatch<TestPane> {
public:
    TestPane() { ++liveObjects; }
    ~TestPane() override
    {
        // Deleting a child widget also takes it off its parent, so the container does not delete
        // it a second time. With no surface this deletes null, which does nothing.
        delete m_surface;
        --liveObjects;
    }

    std::shared_ptr<void> QueryInterface(const Guid& iid) override
    {
        // The result is a shared_ptr<void>, which forgets its type. The pointer must therefore
        // first be converted to exactly the interface asked for, because the caller casts it
        // straight back to that one.
        if (iid == IID_Control)
            return share<Control>(this);
        if (iid == IID_IDispatch)
            return share<IDispatch>(this);
        return Control::QueryInterface(iid);
    }

    HResult SetSite(std::shared_ptr<ControlSite> site) override
    {
        // Stored first, since the parameter is moved from and the check below needs the member.
        // The surface is made once, for the first site that has a container; a null site lets go
        // of the host but keeps the surface.
        m_site = std::move(site);
        if (m_site && m_site->container() && !m_surface)
            m_surface = new QWidget(m_site->container());
        return S_OK;
    }
    HResult InitNew() override
    {
        m_caption = QStringLiteral("new");
        return S_OK;
    }
    HResult Load(PropertyBag& bag) override
    {
        // Converted before any member changes, so a value that does not fit in 16 bits fails the
        // load and leaves the pane as it was. The default of 1 must match the one in Save, which
        // leaves out a value equal to it.
        auto value = bag.ReadProperty(u"Value", Variant(std::int16_t { 1 })).toI2();
        if (!value)
            return value.error();
        // A caption that is no text becomes empty instead of failing the load.
        m_caption = bag.ReadProperty(u"Caption", Variant(u"")).toText().value_or(QString());
        m_value = *value;
        return S_OK;
    }
    HResult Save(PropertyBag& bag) override
    {
        // The first failed write ends the save, so the bag may then lack the value.
        if (const HResult written = bag.WriteProperty(u"Caption"_qs, Variant(m_caption), Variant(u""));
            written.failed())
            return written;
        return bag.WriteProperty(u"Value"_qs, Variant(m_value), Variant(std::int16_t { 1 }));
    }
    QWidget* surface() override { return m_surface; }
    DispatchPtr dispatch() override { return query<IDispatch>(); }

protected:
    const DispatchTable<TestPane>& dispatchTable() const override
    {
        using T = DispatchTable<TestPane>;
        // Built at the first call and shared by all panes, which is why the handlers capture
        // nothing and get their pane as an argument.
        static const T table {
            T::property(u"Caption"_qs, 1, [](TestPane& p) -> T::Result { return Variant(p.m_caption); }),
            T::property(
                u"Value"_qs, 2, [](TestPane& p) -> T::Result { return Variant(p.m_value); },
                [](TestPane& p, const Variant& v) {
                    // Narrowing comes first: 70000 returns its error here, with the old value kept
                    // and the host not told.
                    auto narrowed = v.toI2();
                    if (!narrowed)
                        return narrowed.error();
                    // Set before the notification, so a host that reads Value from propertyChanged
                    // sees the new one.
                    p.m_value = *narrowed;
                    if (p.m_site)
                        p.m_site->propertyChanged(u"Value"_qs);
                    return S_OK;
                }),
            // Raises KeyPress (5) with the value and keeps what the host's handler left in it.
            T::method(u"Poke"_qs, 3, 0, 0,
                [](TestPane& p, std::span<Variant>) -> T::Result {
                    // The array outlives the call, so what the handler writes into key[0] can be
                    // read back below.
                    Variant key[] = { Variant(p.m_value) };
                    // The temporary returned by eventSink() lasts to the end of this full
                    // expression, which keeps the sink alive during the call. Without a site, null
                    // is passed.
                    HResult result = raiseEvent(p.m_site ? p.m_site->eventSink().get() : nullptr, 5, key);
                    if (result.failed())
                        return std::unexpected(result);
                    // The handler may leave any type behind, so the value is narrowed again and
                    // m_value changes only if that works.
                    auto changed = key[0].toI2();
                    if (!changed)
                        return std::unexpected(changed.error());
                    p.m_value = *changed;
                    return Variant();
                }),
            // Moves through the host's extender, so its failure is the inner error of this call.
            T::method(u"Nudge"_qs, 4, 0, 0,
                [](TestPane& p, std::span<Variant>) -> T::Result {
                    if (!p.m_site || !p.m_site->extender())
                        return std::unexpected(E_FAIL);
                    auto left = getProperty(*p.m_site->extender(), u"left"_qs);
                    if (!left)
                        return std::unexpected(left.error());
                    // With the test host's extender at 120 this asks for 135, and for a top of 0.
                    Variant args[] = { Variant(*left->toR8() + 15.0), Variant(0.0) };
                    auto moved = callMethod(*p.m_site->extender(), u"Move"_qs, args);
                    if (!moved)
                        return std::unexpected(moved.error());
                    return Variant();
                }),
        };
        return table;
    }

private:
    std::shared_ptr<ControlSite> m_site;
    QWidget* m_surface { nullptr };
    QString m_caption;
    std::int16_t m_value { 1 };
};

ServerRegistration registration()
{
    ClassRecord pane;
    pane.clsid = CLSID_TestPane;
    pane.name = QStringLiteral("TestPane");
    pane.progId = QStringLiteral("TestPaneLib.TestPane");
    pane.typeLibId = LIBID_TestPaneLib;
    pane.control = true;
    // No path before the comma: the component does not know where it is installed. The host test
    // finds the module path put in front once registerServer has run.
    pane.toolboxBitmap = QStringLiteral(",30000");
    pane.miscStatus = 0x30191;
    return ServerRegistration { { pane }, TypeLibRecord { LIBID_TestPaneLib, QStringLiteral("1.0"), 0, {}, {} } };
}

} // namespace

TONVALE_COM_EXPORT std::int32_t DllGetClassObject(const Guid* clsid, const Guid* iid, std::shared_ptr<void>* object)
{
    // Checked before anything is dereferenced; object is written only once the class id matches
    // too.
    if (!clsid || !iid || !object)
        return E_POINTER.value;
    if (*clsid != CLSID_TestPane)
        return CLASS_E_CLASSNOTAVAILABLE.value;
    *object = makeClassFactory([] {
        // The factory calls this for a new pane and works with the Unknown base, hence the cast.
        return std::static_pointer_cast<Unknown>(std::make_shared<TestPane>());
    })->QueryInterface(*iid);
    // An interface the factory does not have leaves object null, and that is reported as
    // E_NOINTERFACE.
    return *object ? S_OK.value : E_NOINTERFACE.value;
}

TONVALE_COM_EXPORT std::int32_t DllCanUnloadNow()
{
    // S_FALSE tells the host that a pane is still alive and its code must stay loaded.
    return liveObjects == 0 ? S_OK.value : S_FALSE.value;
}

TONVALE_COM_EXPORT std::int32_t DllRegisterServer()
{
    // An address inside this module is what modulePath gets to find the file to register.
    return registerServer(registration(), modulePath(reinterpret_cast<const void*>(&DllRegisterServer))).value;
}

TONVALE_COM_EXPORT std::int32_t DllUnregisterServer()
{
    // Removal goes by the ids in the records, so no module path is needed.
    return unregisterServer(registration()).value;
}
