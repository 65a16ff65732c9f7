// tonvale-regsvr [-u] FILE: registers (or with -u unregisters) a component file by calling its
// DllRegisterServer (DllUnregisterServer) export.
#include "ComponentLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    // QCoreApplication comes first so that arguments() can be split and decoded by Qt; mid(1) then
    // drops the program name.
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // Every -u is taken out wherever it stands, so "FILE -u" works like "-u FILE", and what
    // remains must be just the file. Another dashed word therefore counts as wrong usage, with
    // exit code 2; a failed load or export call gives 1.
    bool unregister = arguments.removeAll(QStringLiteral("-u")) > 0;
    if (arguments.size() != 1 || arguments.first().startsWith(u'-')) {
        std::fprintf(stderr, "usage: tonvale-regsvr [-u] FILE\n");
        return 2;
    }
    // The path is made absolute, so the messages name the file independently of the current
    // directory.
    QString path = QFileInfo(arguments.first()).absoluteFilePath();
    auto library = tv::com::ComponentLibrary::open(path);
    if (!library) {
        std::fprintf(stderr, "tonvale-regsvr: %s\n", qPrintable(library.error().toString()));
        return 1;
    }
    tv::com::HResult result = unregister ? (*library)->unregisterServer() : (*library)->registerServer();
    if (result.failed()) {
        std::fprintf(stderr, "tonvale-regsvr: %s %s failed: %s\n",
            unregister ? "DllUnregisterServer" : "DllRegisterServer", qPrintable(path), qPrintable(result.toString()));
        return 1;
    }
    std::printf("%s %s\n", unregister ? "unregistered" : "registered", qPrintable(path));
    return 0;
}
