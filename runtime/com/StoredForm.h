// A host form's stored form data: for each control placed on it the host-side placement (twips),
// the tool tip the host keeps for it, the control's identity (class id, default and event
// interface ids, ProgID, file name) and its stored properties as a property block. Little-endian:
//
//   "TVFD", u32 version 1, u16 record count, then each record:
//     text name; i32 left, top, width, height; i16 tab index; text tool tip;
//     16-byte class id, default interface id, event interface id; text ProgID; text file name;
//     the property block (framed by its own leading length)
//   text: u16 byte count, then UTF-8
//
// createStoredControl makes a record's control through the component layer and loads its
// stored properties into it; a host never makes its stored controls another way.
#pragma once

#include "ComErrors.h"
#include "ComponentLibrary.h"
#include "Control.h"
#include "Guid.h"
#include "HostSite.h"
#include "PropertyBag.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

namespace tv::com {

struct StoredControl {
    QString name;
    std::int32_t left { 0 };
    std::int32_t top { 0 };
    std::int32_t width { 0 };
    std::int32_t height { 0 };
    std::int16_t tabIndex { 0 };
    QString toolTipText;
    Guid clsid;
    Guid defaultInterface;
    Guid eventInterface;
    QString progId;
    QString fileName;
    PropertyBag properties; // "_extentx" and "_extenty" first, as the block stores them
};

struct StoredFormError {
    using Code = StoredFormCode;
    Code code;
    std::size_t offset { 0 };
    QString detail;

    const char* name() const;
    QString toString() const; // "FORMDATA_TRUNCATED (1) at 12"
};

namespace StoredForm {

    inline constexpr std::uint32_t version = 1;

    [[nodiscard]] base::Result<QByteArray, StoredFormError> write(const std::vector<StoredControl>& controls);
    // Never reads outside data; any fault rejects the whole form.
    [[nodiscard]] base::Result<std::vector<StoredControl>, StoredFormError> read(QByteArrayView data);

} // namespace StoredForm

// A stored control placed on its host's form and loaded.
struct HostedControl {
    std::shared_ptr<Control> control;
    std::shared_ptr<HostSite> site;
    DispatchPtr dispatch;
};

// Opens the record's server, makes the control, checks that it answers the stored default
// interface, places its surface on container at the stored twips, hands it eventSink and loads
// the stored properties (the control's ReadProperties). unitsPerPixel is the container's scale
// for the extender (1 for a form whose scale is pixels).
[[nodiscard]] base::Result<HostedControl, LoadFailure> createStoredControl(const StoredControl& record,
    QWidget* container, gdi::Font ambientFont, DispatchPtr eventSink, const ComponentRegistry& registry,
    double unitsPerPixel = 1);

} // namespace tv::com
