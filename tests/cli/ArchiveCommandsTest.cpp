#include "CliRun.h"
#include "core/archive/ScratchArchive.h"

#include <QCryptographicHash>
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
        {{"info", extracted}, 0, "first: 2[12]/09/2026.*\\n.*last: 24/09/2026"},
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

// Two devices printing one serial (the generation-3 and generation-5 samples): each is named by its
// archive id, a bare serial is refused with both listed, and the one archived by mistake is removed
// once its serial is typed. The hash list shows is that of the original file, as sha256sum gives it.
TEST_P(ArchiveCommands, DevicesPrintingOneSerialAreToldApartAndOneIsRemoved) {
    const QString gen3 = QStringLiteral(VORL_SOURCE_DIR "/samples/gen3-3days.qlv");
    const QString gen5 = QStringLiteral(VORL_SOURCE_DIR "/samples/gen5-3days.qlv");
    const QString archive = scratch->text();
    ASSERT_EQ(runVorlCli({"archive", "import", "--archive", archive, gen3, gen5}).status, 0);
    const QString listed = runVorlCli({"archive", "list", "--archive", archive}).out;
    const QRegularExpression deviceLine(
        QStringLiteral("device (\\S+) generation (\\d) id (\\d+) .* first (\\S+) .*\\n  download (\\d+) .* "
                       "sha256 ([0-9a-f]{64}) content-sha256 "));
    QMap<QString, QStringList> byGeneration; // generation: serial, id, first day, download, sha256
    for (auto it = deviceLine.globalMatch(listed); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        byGeneration[m.captured(2)] = {m.captured(1), m.captured(3), m.captured(4), m.captured(5),
                                       m.captured(6)};
    }
    ASSERT_EQ(byGeneration.size(), 2) << listed.toStdString();
    const QStringList g3 = byGeneration.value("3"), g5 = byGeneration.value("5");
    ASSERT_EQ(g3[0], g5[0]) << "the samples print one serial";
    const QString serial = g3[0];
    const QString extracted = scratch->folder() + QStringLiteral("/original.qlv");

    const struct Step {
        QStringList args;
        int status;
        const char* output;
    } steps[] = {
        {{"archive", "coverage", "--archive", archive, "--serial", serial},
         1,
         "Plusieurs appareils.*--device \\d+ \\(génération 3\\).*--device \\d+ \\(génération 5\\)"},
        {{"stats", "--archive", archive, "--serial", serial, "--from", g5[2], "--to", g5[2]}, 1, "Plusieurs"},
        {{"archive", "coverage", "--archive", archive, "--device", g3[1]}, 0, "^device "},
        {{"stats", "--archive", archive, "--device", g5[1], "--from", g5[2], "--to", g5[2]}, 0, "."},
        {{"archive", "coverage", "--archive", archive, "--device", "999"}, 1, "Aucun appareil 999"},
        {{"archive", "extract", "--archive", archive, "--download", g5[3], "--out", extracted},
         0,
         "original"},
        {{"archive", "remove", "--archive", archive, "--device", g3[1], "--confirm", "0"}, 1, "rien n'a été"},
        {{"archive", "remove", "--archive", archive, "--device", g3[1], "--confirm", serial},
         0,
         "removed device"},
        {{"archive", "coverage", "--archive", archive, "--serial", serial}, 0, "^device "},
        {{"archive", "verify", "--archive", archive}, 0, "OK\\n$"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args.join(' ').toStdString());
        const CliRun run = runVorlCli(step.args);
        EXPECT_EQ(run.status, step.status) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QString::fromUtf8(step.output), QRegularExpression::DotMatchesEverythingOption)
                .match(run.out + run.err)
                .hasMatch())
            << run.out.toStdString();
    }
    EXPECT_EQ(
        QString::fromLatin1(
            QCryptographicHash::hash(archivedFileContents(extracted), QCryptographicHash::Sha256).toHex()),
        g5[4]);
    EXPECT_EQ(scratch->count(QStringLiteral("SELECT count(*) FROM devices")), 1);
    EXPECT_EQ(scratch->count(QStringLiteral("SELECT count(*) FROM levels WHERE device_id = %1").arg(g3[1])),
              0);
}
