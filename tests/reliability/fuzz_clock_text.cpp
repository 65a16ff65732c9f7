// Fuzz target: any text as the time of day the record panel parses (gsClockText). The first
// three bytes also give a real time, formatted in both accepted shapes, which must parse back
// to its own seconds since midnight.
#include "recorder/AppModule.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"
#include "support/QuietScheduleHost.h"

#include "forms/Runtime.h"

#include <QApplication>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tonvale {

class Form2TestAccess {
public:
    static void ClockToSeconds(Form2& panel) { panel.ClockToSeconds(); }
};

} // namespace tonvale

namespace {

QApplication* makeApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::forms::prepareApplication();
    static int argc = 1;
    static char name[] = "fuzz_clock_text";
    static char* argv[] = { name, nullptr };
    return new QApplication(argc, argv);
}

struct Panel {
    QApplication* application = makeApplication();
    tonvale::test::QuietScheduleHost host;
    tonvale::AppModule module;
    tonvale::Form2 panel { module, host };
};

Panel& panel()
{
    static Panel* instance = new Panel;
    return *instance;
}

// Two-digit fields and an hour of at most two digits bound every result.
constexpr std::int32_t largestClockSeconds = 99 * 3600 + 99 * 60 + 99 + 43200;

std::int32_t parse(const QString& text)
{
    Panel& p = panel();
    p.module.glClockSeconds = -1;
    p.module.gsClockText = text;
    tonvale::Form2TestAccess::ClockToSeconds(p.panel);
    return p.module.glClockSeconds;
}

void fail(const QString& text, std::int32_t got, std::int32_t expected)
{
    std::fprintf(stderr, "clock text \"%s\": %d seconds, expected %d\n", qPrintable(text), got, expected);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    for (const QString& text : { QString::fromUtf8(bytes, qsizetype(size)), QString::fromLatin1(bytes, qsizetype(size)) }) {
        std::int32_t seconds = parse(text);
        if (seconds < -1 || seconds > largestClockSeconds)
            fail(text, seconds, -1);
    }
    if (size < 3)
        return 0;
    const int hour = data[0] % 24, minute = data[1] % 60, second = data[2] % 60;
    const std::int32_t expected = hour * 3600 + minute * 60 + second;
    const QTime time(hour, minute, second);
    for (const char* shape : { "h:mm:ss AP", "H:mm:ss" }) {
        const QString text = QLocale::c().toString(time, QString::fromLatin1(shape));
        if (std::int32_t got = parse(text); got != expected)
            fail(text, got, expected);
    }
    return 0;
}
