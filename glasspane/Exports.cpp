/*
 * Implements the entry points through which a host registers the control, obtains a factory for it
 * and asks whether the library can be unloaded. Registering and unregistering build their record
 * with the same function from this library's own path, so both describe the same class and type
 * library. The unload answer rests on the count that GlassPane objects keep of themselves.
 */
#include "Exports.h"

#include "GlassPane.h"
#include "Guids.h"
#include "TypeLibrary.h"

#include "com/ClassFactory.h"
#include "com/ServerExports.h"

extern "C" {
const glasspane::ExportOrdinal GlassPaneExportOrdinals[] = {
    { "DllCanUnloadNow", 1 },
    { "DllGetClassObject", 2 },
    { "DllRegisterServer", 3 },
    { "DllUnregisterServer", 4 },
    { nullptr, 0 },
};
}

namespace glasspane {

namespace {

    // Text that does not parse gives a default Guid instead of an error.
    tv::com::Guid guidOf(std::string_view text)
    {
        return tv::com::Guid::parse(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))
            .value_or(tv::com::Guid {});
    }

    QString thisFile()
    {
        // The address belongs to a function in this library, so it identifies this module and not
        // the host's executable.
        return tv::com::modulePath(reinterpret_cast<const void*>(&DllRegisterServer));
    }

} // namespace

std::span<const ExportOrdinal> exportOrdinals()
{
    // The count leaves out the closing null row, which serves readers that find the table by
    // symbol. It has to change along with the table.
    return { GlassPaneExportOrdinals, 4 };
}

tv::com::ServerRegistration registration(const QString& serverPath)
{
    tv::com::ClassRecord record;
    record.clsid = guidOf(CLSID_GlassPane);
    record.name = QStringLiteral("GlassPane");
    record.serverPath = serverPath;
    record.threadingModel = QStringLiteral("Apartment");
    record.progId = QString::fromLatin1(ProgID_GlassPane.data(), qsizetype(ProgID_GlassPane.size()));
    record.typeLibId = guidOf(LIBID_GlassPaneLib);
    record.typeLibVersion = QString::fromLatin1(TypeLibrary::version);
    record.control = true;
    record.toolboxBitmap = QStringLiteral("%1,%2").arg(serverPath).arg(TypeLibrary::toolboxBitmapId);
    record.miscStatus = kMiscStatus;

    tv::com::TypeLibRecord typeLib;
    typeLib.id = record.typeLibId;
    typeLib.version = record.typeLibVersion;
    typeLib.locale = 0;
    typeLib.path = serverPath;
    typeLib.helpString = QStringLiteral("GlassPane transparent picture control");
    return tv::com::ServerRegistration { { record }, typeLib };
}

} // namespace glasspane

std::int32_t DllCanUnloadNow()
{
    return (glasspane::GlassPane::liveObjects() == 0 ? tv::com::S_OK : tv::com::S_FALSE).value;
}

std::int32_t DllGetClassObject(const tv::com::Guid* clsid, const tv::com::Guid* iid, std::shared_ptr<void>* object)
{
    if (!clsid || !iid || !object)
        return tv::com::E_POINTER.value;
    // Cleared before the class is checked, so a refused class leaves the caller with an empty
    // pointer and not a stale one.
    object->reset();
    if (*clsid != glasspane::guidOf(glasspane::CLSID_GlassPane))
        return tv::com::CLASS_E_CLASSNOTAVAILABLE.value;
    auto factory = tv::com::makeClassFactory(
        []() -> std::shared_ptr<tv::com::Unknown> { return std::make_shared<glasspane::GlassPane>(); });
    if (!factory)
        return tv::com::E_OUTOFMEMORY.value;
    *object = factory->QueryInterface(*iid);
    // An interface the factory lacks leaves the pointer empty, and that alone decides the result.
    return (*object ? tv::com::S_OK : tv::com::E_NOINTERFACE).value;
}

std::int32_t DllRegisterServer()
{
    const QString path = glasspane::thisFile();
    return tv::com::registerServer(glasspane::registration(path), path).value;
}

std::int32_t DllUnregisterServer()
{
    return tv::com::unregisterServer(glasspane::registration(glasspane::thisFile())).value;
}
