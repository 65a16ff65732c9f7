// Fuzz target: any bytes as a picture file, through LoadPicture on a real file, through the GIF
// and BMP decoders named outright, and a picture that loads must survive SavePicture and load
// again at the same size.
#include "forms/Resources.h"
#include "forms/Runtime.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Setup;
Setup& setup();

struct Setup {
    Setup()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_picture";
        static char* argv[] = { name, nullptr };
        application = new QGuiApplication(argc, argv);
        // Decoders warn about every broken header; those warnings are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // A hostile header may claim a huge canvas; refuse it early rather than allocate it.
        QImageReader::setAllocationLimit(64);
        folder = new QTemporaryDir;
        // The set-up lives as long as the process; its folder must not outlive it.
        std::atexit([] { setup().folder->remove(); });
        input = folder->filePath(QStringLiteral("input.pic"));
        output = folder->filePath(QStringLiteral("saved.pic"));
    }
    QGuiApplication* application;
    QTemporaryDir* folder;
    QString input;
    QString output;
};

Setup& setup()
{
    static Setup* instance = new Setup;
    return *instance;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "picture: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& s = setup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(s.input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fail("cannot write the input file");
    }

    auto picture = tv::forms::LoadPicture(s.input);
    if (picture && *picture) {
        const QSize size = (*picture)->image().size();
        if (size.isEmpty())
            fail("a loaded picture has no pixels");
        if (!tv::forms::SavePicture(*picture, s.output))
            fail("a loaded picture cannot be saved");
        auto again = tv::forms::LoadPicture(s.output);
        if (!again || !*again || (*again)->image().size() != size)
            fail("a saved picture does not load again at its size");
    } else if (picture) {
        fail("a non-empty path gave no picture and no error");
    }

    for (const char* format : { "gif", "bmp" }) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        QImage image = reader.read();
        if (!image.isNull() && image.size().isEmpty())
            fail("a decoded image has no pixels");
    }
    return 0;
}
