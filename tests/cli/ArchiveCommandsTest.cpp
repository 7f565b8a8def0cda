#include "CliRun.h"
#include "core/archive/ScratchArchive.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
class ArchiveCommands : public ArchiveOnEngine {};
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveCommands, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

QByteArray archivedFileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Three weekly files, the second lost with the device's memory: imported, listed, covered, extracted
// and checked from the command line.
TEST_P(ArchiveCommands, WeeklyFilesThroughEveryArchiveCommand) {
    const QString dir = scratch->folder() + QStringLiteral("/history");
    const CliRun generated =
        runVorlCli({"generate", "--history", dir, "--weeks", "3", "--start", "07/09/2026"});
    ASSERT_EQ(generated.status, 0) << generated.err.toStdString();
    const QStringList files = generated.out.trimmed().split('\n');
    ASSERT_EQ(files.size(), 2); // the second week was missed
    const QString serial = QRegularExpression(QStringLiteral("serial: (\\d+)"))
                               .match(runVorlCli({"info", files[0]}).out)
                               .captured(1);
    const QString archive = scratch->text();
    const QString extracted = scratch->folder() + QStringLiteral("/period.qlv");
    const QString original = scratch->folder() + QStringLiteral("/download1.qlv");

    const struct Step {
        QStringList args;
        int status;
        const char* output; // a regular expression the output must match
    } steps[] = {
        {QStringList{"archive", "import", "--archive", archive} + files, 0, "download 1 .*\\n.*download 2 "},
        {{"archive", "import", files[0], "--archive", archive}, 0, "already archived \\(download 1\\)"},
        {{"archive", "list", "--archive", archive}, 0, "device \\d+ generation 5 .* downloads 2\\n"},
        {{"archive", "coverage", "--archive", archive, "--serial", serial, "--from", "07/09/2026", "--to",
          "28/09/2026"},
         0,
         "gap 14/09/2026 \\d\\d:\\d\\d 21/09/2026"},
        {{"archive", "extract", "--archive", archive, "--serial", serial, "--from", "22/09/2026", "--to",
          "24/09/2026", "--out", extracted},
         0,
         "period.qlv"},
        {{"info", extracted}, 0, "first: 2[12]/09/2026.*\\n.*last: 25/09/2026.*transfer: 25/09/2026 12:00"},
        {{"archive", "extract", "--archive", archive, "--download", "1", "--out", original},
         0,
         "download1.qlv"},
        {{"archive", "verify", "--archive", archive}, 0, "^OK\\n$"},
        {{"archive", "coverage", "--archive", archive, "--serial", "999"}, 1, "^Archive\\nAucun appareil"},
        {{"archive", "list", "--archive"}, 2, "^$"},
        {{"archive", "list", "--archive", "postgresql://ops:topsecret@127.0.0.1:1/vorl"},
         1,
         "^Archive\\n.*:\\*\\*\\*\\*@"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args.join(' ').toStdString());
        const CliRun run = runVorlCli(step.args);
        EXPECT_EQ(run.status, step.status) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QString::fromUtf8(step.output), QRegularExpression::DotMatchesEverythingOption)
                .match(run.out)
                .hasMatch())
            << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("topsecret")) ||
                     run.err.contains(QStringLiteral("topsecret")));
    }
    EXPECT_EQ(archivedFileContents(original), archivedFileContents(files[0]));

    const CliRun json = runVorlCli({"archive", "coverage", "--archive", archive, "--serial", serial,
                                    "--format", "json", "--to", "28/09/2026"});
    const QJsonObject coverage = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(coverage.value("serial").toString(), serial);
    EXPECT_EQ(coverage.value("covered").toArray().size(), 2);
    EXPECT_EQ(coverage.value("limit").toInt(), 102);
}
