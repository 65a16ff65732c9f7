// The Debian package as a distribution checks it: lintian finds no error in the .deb that cpack
// builds from this tree, every warning it still gives is explained in packaging/README-install.md,
// and the AppStream metadata validates. Each check skips when its tool is not installed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    // Stays -1 when the program could not start or crashed. An ordinary exit status is never
    // negative, so callers can tell the two apart.
    int exitCode = -1;
    QString out;
};

// Blocks with no time limit, so a tool that hangs hangs the test too. An empty folder keeps the
// test's own working directory.
Outcome run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForStarted(-1))
        return result;
    process.waitForFinished(-1);
    // After a crash exitCode() holds no valid value, so the exit status is asked first.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAll());
    return result;
}

QString sourceFile(const char* relative)
{
    return QStringLiteral(TONVALE_SOURCE_DIR "/") + QLatin1String(relative);
}

} // namespace

TEST(DebianPackage, LintianReportsNoErrorAndEveryWarningIsExplained)
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    // cpack reads its configuration from the working directory, hence the build folder. -B sends
    // the package to the fresh temporary folder, so no .deb from an earlier build can be picked
    // up.
    const Outcome cpack = run(QStringLiteral(TONVALE_CPACK_COMMAND),
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output.path() },
        QStringLiteral(TONVALE_BINARY_DIR));
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString();
    const QStringList packages = QDir(output.path()).entryList({ QStringLiteral("*.deb") }, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << cpack.out.toStdString();

    const Outcome report = run(lintian, { output.filePath(packages.first()) });
    // lintian may exit non-zero merely because of what it found, so this rules out only a failed
    // run; the tags below decide the result.
    ASSERT_NE(report.exitCode, -1);
    QFile explanations(sourceFile("packaging/README-install.md"));
    ASSERT_TRUE(explanations.open(QIODevice::ReadOnly));
    const QString explained = QString::fromUtf8(explanations.readAll());

    // "W: pkg: no-manual-page usr/bin/x" gives "W" and "no-manual-page". Lines of other severities
    // do not match and are skipped.
    static const QRegularExpression tagLine(QStringLiteral("^([EW]): [^:]+: ([a-z0-9-]+)"));
    int warnings = 0;
    for (const QString& line : report.out.split(u'\n')) {
        const QRegularExpressionMatch match = tagLine.match(line);
        if (!match.hasMatch())
            continue;
        EXPECT_NE(match.captured(1), QStringLiteral("E")) << line.toStdString();
        if (match.captured(1) == QStringLiteral("W")) {
            ++warnings;
            // The backticks make the whole tag match: an explained `no-manual-page` does not cover
            // a tag `no-manual`.
            EXPECT_TRUE(explained.contains(u'`' + match.captured(2) + u'`'))
                << "warning without an explanation in packaging/README-install.md: " << line.toStdString();
        }
    }
    RecordProperty("lintian_warnings", warnings);
}

TEST(DebianPackage, AppStreamMetadataValidates)
{
    const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstreamcli.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed";
    // With --no-net the web links in the metadata are not fetched, so the result does not depend
    // on a connection.
    const Outcome validation = run(appstreamcli,
        { QStringLiteral("validate"), QStringLiteral("--no-net"),
            sourceFile("packaging/io.github.tonvale.Tonvale.metainfo.xml") });
    EXPECT_EQ(validation.exitCode, 0) << validation.out.toStdString();
}
