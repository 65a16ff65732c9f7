#include "StoredForm.h"
#include "PropertyBlock.h"

#include "forms/Screen.h"

#include <QWidget>
#include <cmath>
#include <cstring>
#include <optional>

namespace tv::com {

namespace {

    constexpr char signature[4] = { 'T', 'V', 'F', 'D' };

    // Emits the low byte first whatever the machine's own byte order. The cast to unsigned keeps
    // negative values well defined: -2 as a 16-bit number is 0xFFFE and goes out as FE FF.
    template<class T> void put(QByteArray& out, T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out.append(char((std::uint64_t(std::make_unsigned_t<T>(value)) >> (8 * i)) & 0xFF));
    }

    // The limit counts UTF-8 bytes, not characters: 40000 letters "é" take 80000 bytes and are
    // refused. The test comes before the first append, so a refused text leaves out unchanged.
    bool putText(QByteArray& out, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        if (bytes.size() > 0xFFFF)
            return false;
        put(out, std::uint16_t(bytes.size()));
        out.append(bytes);
        return true;
    }

    void putGuid(QByteArray& out, const Guid& guid)
    {
        const auto bytes = guid.toBytes();
        out.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    // A cursor over borrowed bytes: the data must outlive the reader and the views it returns.
    // m_offset stays at or below the data's size, which keeps the subtraction in left() from
    // wrapping around.
    class Reader {
    public:
        explicit Reader(QByteArrayView data)
            : m_data(data)
        {
        }
        std::size_t offset() const { return m_offset; }
        std::size_t left() const { return std::size_t(m_data.size()) - m_offset; }

        // Comparing with left() rather than adding count to the offset avoids overflow for a large
        // count. A refused read does not move the cursor, so offset() afterwards still names the
        // start of the field that was cut short.
        std::optional<QByteArrayView> bytes(std::size_t count)
        {
            if (count > left())
                return std::nullopt;
            const QByteArrayView view = m_data.sliced(qsizetype(m_offset), qsizetype(count));
            m_offset += count;
            return view;
        }
        // Reverses put: FE FF is gathered into 0xFFFE and becomes -2 when T is a signed 16-bit
        // type.
        template<class T> std::optional<T> number()
        {
            auto view = bytes(sizeof(T));
            if (!view)
                return std::nullopt;
            std::uint64_t value = 0;
            for (std::size_t i = 0; i < sizeof(T); ++i)
                value |= std::uint64_t(std::uint8_t((*view)[qsizetype(i)])) << (8 * i);
            return T(std::make_unsigned_t<T>(value));
        }
        // Has no bounds check of its own; count must not exceed left(), or the next left() would
        // wrap around.
        void skip(std::size_t count) { m_offset += count; }
        QByteArrayView rest() const { return m_data.sliced(qsizetype(m_offset)); }

    private:
        QByteArrayView m_data;
        std::size_t m_offset { 0 };
    };

    std::unexpected<StoredFormError> fault(StoredFormError::Code code, std::size_t offset, QString detail = {})
    {
        return std::unexpected(StoredFormError { code, offset, std::move(detail) });
    }

    [[nodiscard]] base::Result<QString, StoredFormError> readText(Reader& in)
    {
        const std::size_t at = in.offset();
        auto length = in.number<std::uint16_t>();
        if (!length)
            return fault(StoredFormError::Code::Truncated, at);
        auto bytes = in.bytes(*length);
        if (!bytes)
            return fault(StoredFormError::Code::Truncated, at);
        const QString text = QString::fromUtf8(*bytes);
        if (text.toUtf8() != *bytes)
            return fault(StoredFormError::Code::BadText, at);
        return text;
    }

    [[nodiscard]] base::Result<Guid, StoredFormError> readGuid(Reader& in)
    {
        const std::size_t at = in.offset();
        auto bytes = in.bytes(Guid::binarySize);
        if (!bytes)
            return fault(StoredFormError::Code::Truncated, at);
        return *Guid::fromBytes(std::as_bytes(std::span(bytes->data(), std::size_t(bytes->size()))));
    }

} // namespace

const char* StoredFormError::name() const
{
    return base::name(code).data();
}

QString StoredFormError::toString() const
{
    QString text = QString::fromStdString(base::toString(code)) + QStringLiteral(" at %1").arg(offset);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

namespace StoredForm {

    [[nodiscard]] base::Result<QByteArray, StoredFormError> write(const std::vector<StoredControl>& controls)
    {
        if (controls.size() > 0xFFFF)
            return fault(StoredFormError::Code::NotStorable, 0, QStringLiteral("too many controls"));
        QByteArray out(signature, sizeof signature);
        put(out, version);
        put(out, std::uint16_t(controls.size()));
        for (const StoredControl& c : controls) {
            const std::size_t at = std::size_t(out.size());
            if (!putText(out, c.name))
                return fault(StoredFormError::Code::NotStorable, at, c.name);
            for (std::int32_t value : { c.left, c.top, c.width, c.height })
                put(out, value);
            put(out, c.tabIndex);
            auto block = PropertyBlock::write(c.properties);
            if (!block)
                return fault(
                    StoredFormError::Code::NotStorable, at, c.name + QStringLiteral(": ") + block.error().toString());
            if (!putText(out, c.toolTipText))
                return fault(StoredFormError::Code::NotStorable, at, c.name);
            for (const Guid& guid : { c.clsid, c.defaultInterface, c.eventInterface })
                putGuid(out, guid);
            if (!putText(out, c.progId) || !putText(out, c.fileName))
                return fault(StoredFormError::Code::NotStorable, at, c.name);
            out.append(*block);
        }
        return out;
    }

    [[nodiscard]] base::Result<std::vector<StoredControl>, StoredFormError> read(QByteArrayView data)
    {
        Reader in(data);
        auto magic = in.bytes(sizeof signature);
        if (!magic)
            return fault(StoredFormError::Code::Truncated, 0);
        if (std::memcmp(magic->data(), signature, sizeof signature) != 0)
            return fault(StoredFormError::Code::BadSignature, 0);
        auto formVersion = in.number<std::uint32_t>();
        if (!formVersion)
            return fault(StoredFormError::Code::Truncated, 4);
        if (*formVersion != version)
            return fault(StoredFormError::Code::BadVersion, 4, QString::number(*formVersion));
        auto count = in.number<std::uint16_t>();
        if (!count)
            return fault(StoredFormError::Code::Truncated, 8);

        std::vector<StoredControl> controls;
        for (std::uint16_t i = 0; i < *count; ++i) {
            StoredControl c;
            c.name = TV_TRY(readText(in));
            std::int32_t* placement[] { &c.left, &c.top, &c.width, &c.height };
            for (std::int32_t* value : placement) {
                auto number = in.number<std::int32_t>();
                if (!number)
                    return fault(StoredFormError::Code::Truncated, in.offset());
                *value = *number;
            }
            auto tabIndex = in.number<std::int16_t>();
            if (!tabIndex)
                return fault(StoredFormError::Code::Truncated, in.offset());
            c.tabIndex = *tabIndex;
            c.toolTipText = TV_TRY(readText(in));
            Guid* guids[] { &c.clsid, &c.defaultInterface, &c.eventInterface };
            for (Guid* guid : guids) {
                *guid = TV_TRY(readGuid(in));
            }
            c.progId = TV_TRY(readText(in));
            c.fileName = TV_TRY(readText(in));

            const std::size_t blockAt = in.offset();
            PropertyBlockReadResult block = PropertyBlock::read(in.rest());
            if (block.error)
                return fault(StoredFormError::Code::BadPropertyBlock, blockAt + block.error->offset,
                    c.name + QStringLiteral(": ") + block.error->toString());
            in.skip(block.size);
            c.properties = std::move(block.properties);
            controls.push_back(std::move(c));
        }
        return controls;
    }

} // namespace StoredForm

[[nodiscard]] base::Result<HostedControl, LoadFailure> createStoredControl(const StoredControl& record,
    QWidget* container, gdi::Font ambientFont, DispatchPtr eventSink, const ComponentRegistry& registry,
    double unitsPerPixel)
{
    auto control = TV_TRY(createControl(record.clsid, record.fileName, registry));
    if (!control->QueryInterface(record.defaultInterface))
        return std::unexpected(LoadFailure {
            E_NOINTERFACE, record.name + QStringLiteral(": no interface ") + record.defaultInterface.toString() });

    HostedControl hosted;
    hosted.control = control;
    hosted.site = std::make_shared<HostSite>(container, std::move(ambientFont), unitsPerPixel, unitsPerPixel);
    hosted.site->setEventSink(std::move(eventSink));
    hosted.site->setControl(hosted.control);
    if (const HResult sited = hosted.control->SetSite(hosted.site); sited.failed())
        return std::unexpected(LoadFailure { sited, record.name + QStringLiteral(": site refused") });
    hosted.dispatch = hosted.control->dispatch();

    const double tppX = forms::Screen::TwipsPerPixelX();
    const double tppY = forms::Screen::TwipsPerPixelY();
    if (QWidget* surface = hosted.control->surface()) {
        surface->setGeometry(int(std::lround(record.left / tppX)), int(std::lround(record.top / tppY)),
            int(std::lround(record.width / tppX)), int(std::lround(record.height / tppY)));
        if (!record.toolTipText.isEmpty())
            surface->setToolTip(record.toolTipText);
    }

    PropertyBag bag = record.properties;
    if (const HResult loaded = hosted.control->Load(bag); loaded.failed()) {
        (void)hosted.control->SetSite(nullptr); // teardown: the load's failure is the one reported
        return std::unexpected(LoadFailure { loaded, record.name + QStringLiteral(": stored properties refused") });
    }
    return hosted;
}

} // namespace tv::com
