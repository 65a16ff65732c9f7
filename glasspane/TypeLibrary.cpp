/*
 * Describes the control as a JSON document and reads back the copy kept as a resource. build()
 * gathers its lists through the helpers above it: the default interface comes from GlassPane's
 * dispatch table, the enumerations from enumerationTypes(), and the events from kEvents, which is
 * written out by hand here and so has to be kept in step with the events the control raises.
 * embedded() does not call build(), so a change to the tables shows there only once the resource
 * is changed too.
 */
#include "TypeLibrary.h"

#include "Enumerations.h"
#include "GlassPane.h"
#include "Guids.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace glasspane {

namespace {

    // Both strings go into the document unchanged; nothing here checks the type against the
    // parameter a handler really takes.
    struct Argument {
        const char* name;
        const char* type;
    };
    struct EventRow {
        int id;
        const char* name;
        // The list only refers to its elements. They last as long as kEvents because its rows are
        // brace-initialised in place; a row filled in by assignment would be left pointing at
        // arguments that are gone.
        std::initializer_list<Argument> arguments;
    };

    // Every argument is by reference.
    const EventRow kEvents[] = {
        { 1, "Change", {} },
        { 2, "Click", {} },
        { 3, "DblClick", {} },
        { 4, "KeyDown", { { "KeyCode", "I2" }, { "Shift", "I2" } } },
        { 5, "KeyPress", { { "KeyAscii", "I2" } } },
        { 6, "KeyUp", { { "KeyCode", "I2" }, { "Shift", "I2" } } },
        { 7, "MouseDown", { { "Button", "I2" }, { "Shift", "I2" }, { "x", "R4" }, { "y", "R4" } } },
        { 8, "MouseMove", { { "Button", "I2" }, { "Shift", "I2" }, { "x", "R4" }, { "y", "R4" } } },
        { 9, "MouseUp", { { "Button", "I2" }, { "Shift", "I2" }, { "x", "R4" }, { "y", "R4" } } },
        { 10, "WriteProperties", { { "PropBag", "Object" } } },
        { 11, "Paint", {} },
        { 12, "OLEStartDrag", { { "Data", "Object" }, { "AllowedEffects", "I4" } } },
        { 13, "OLESetData", { { "Data", "Object" }, { "DataFormat", "I2" } } },
        { 14, "OLEGiveFeedback", { { "Effect", "I4" }, { "DefaultCursors", "Bool" } } },
        { 15, "OLEDragOver",
            { { "Data", "Object" }, { "Effect", "I4" }, { "Button", "I2" }, { "Shift", "I2" }, { "x", "R4" },
                { "y", "R4" }, { "State", "I2" } } },
        { 16, "OLEDragDrop",
            { { "Data", "Object" }, { "Effect", "I4" }, { "Button", "I2" }, { "Shift", "I2" }, { "x", "R4" },
                { "y", "R4" } } },
        { 17, "OLECompleteDrag", { { "Effect", "I4" } } },
        { 18, "ReadProperties", { { "PropBag", "Object" } } },
        { 19, "Resize", {} },
    };

    // The length is passed along because a string_view need not end in a null character. Bytes are
    // read as Latin-1, one character per byte.
    QString text(std::string_view value)
    {
        return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
    }

    // The cast to unsigned makes a negative id print as its 32-bit pattern: -512 gives 0xFFFFFE00,
    // not a signed number. toUpper() also raises the prefix, so 0x6803001f becomes 0X6803001F and
    // the last step turns the X back; X is no hex digit, so only the prefix can match.
    QString hex(std::int32_t id)
    {
        return QStringLiteral("0x%1")
            .arg(static_cast<std::uint32_t>(id), 8, 16, QLatin1Char('0'))
            .toUpper()
            .replace(QStringLiteral("0X"), QStringLiteral("0x"));
    }

    // Keeps the order of the dispatch table. A member with a call function is written as a method
    // with its argument counts, any other as a property.
    QJsonArray defaultInterfaceMembers()
    {
        QJsonArray members;
        for (const auto& member : GlassPane::interfaceTable().members()) {
            QJsonObject row { { "name", member.name }, { "dispid", hex(member.id) } };
            if (member.call) {
                row["kind"] = "method";
                row["required"] = member.requiredArguments;
                row["arguments"] = member.maxArguments;
            } else {
                // The accessors present decide the list, so a property with a getter alone gets
                // just "get". A by-value let and a by-reference set stay separate entries.
                QJsonArray access;
                if (member.get)
                    access.append("get");
                if (member.let)
                    access.append("let");
                if (member.setRef)
                    access.append("set");
                row["kind"] = "property";
                row["access"] = access;
            }
            members.append(row);
        }
        return members;
    }

    // Event ids are written as plain JSON numbers, unlike the hex strings of the default
    // interface, so a reader has to handle both forms.
    QJsonArray eventMembers()
    {
        QJsonArray members;
        for (const EventRow& event : kEvents) {
            QJsonArray arguments;
            for (const Argument& argument : event.arguments)
                arguments.append(
                    QJsonObject { { "name", argument.name }, { "type", argument.type }, { "byRef", true } });
            members.append(QJsonObject { { "name", event.name }, { "dispid", event.id }, { "arguments", arguments } });
        }
        return members;
    }

    // Types and their members keep the order of enumerationTypes(), since JSON arrays preserve it.
    QJsonArray enumerations()
    {
        QJsonArray types;
        for (const EnumType& type : enumerationTypes()) {
            QJsonArray members;
            for (const EnumMember& member : type.members)
                members.append(QJsonObject { { "name", text(member.name) }, { "value", member.value } });
            types.append(
                QJsonObject { { "name", text(type.name) }, { "id", text(type.guid) }, { "members", members } });
        }
        return types;
    }

} // namespace

QByteArray TypeLibrary::build()
{
    // QJsonObject sorts its keys, so the order of the entries here does not show in the output;
    // only the arrays keep the order in which they are filled. That is what makes the text the
    // same from one run to the next.
    const QJsonObject library {
        { "format", "glasspane-typelib 1" },
        { "name", "GlassPaneLib" },
        { "id", text(LIBID_GlassPaneLib) },
        { "version", version },
        { "locale", locale },
        { "registeredLocale", 0 },
        { "helpString", "GlassPane transparent picture control" },
        { "fileVersion", fileVersion },
        { "classes",
            QJsonArray { QJsonObject {
                { "name", "GlassPane" },
                { "id", text(CLSID_GlassPane) },
                { "progId", text(ProgID_GlassPane) },
                { "flags", QJsonArray { "control", "creatable" } },
                { "defaultInterface", "_GlassPane" },
                { "defaultSource", "__GlassPane" },
            } } },
        { "interfaces",
            QJsonArray {
                QJsonObject {
                    { "name", "_GlassPane" },
                    { "id", text(IID__GlassPane) },
                    { "flags", QJsonArray { "dual", "dispatchable", "oleautomation", "nonextensible", "hidden" } },
                    { "members", defaultInterfaceMembers() },
                },
                QJsonObject {
                    { "name", "__GlassPane" },
                    { "id", text(DIID___GlassPane) },
                    { "flags", QJsonArray { "dispatch", "nonextensible", "hidden" } },
                    { "members", eventMembers() },
                },
            } },
        { "enumerations", enumerations() },
    };
    return QJsonDocument(library).toJson(QJsonDocument::Indented);
}

QByteArray TypeLibrary::embedded()
{
    // A resource that cannot be opened gives an empty array, which callers must tell apart from a
    // document themselves.
    QFile file(QString::fromLatin1(resourcePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace glasspane
