#include "CliRun.h"
#include "cli/TerminalText.h"
#include "core/archive/ScratchArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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
    EXPECT_TRUE(
        generated.err.startsWith(QStringLiteral("writing 2 weekly downloads over 3 weeks (week 2 has none")))
        << generated.err.toStdString();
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
    // Each day has its night's verdict against the A-weighted decree; a night no download covers is
    // never "conforme".
    QMap<QString, QString> verdicts;
    for (const QJsonValue day : coverage.value("days").toArray()) {
        EXPECT_EQ(day["preset"].toString(), QStringLiteral("decret-a"))
            << day["day"].toString().toStdString();
        verdicts[day["day"].toString()] = day["verdict"].toString();
    }
    EXPECT_EQ(verdicts.value(QStringLiteral("17/09/2026")), QStringLiteral("incomplet"));
    EXPECT_TRUE(QStringList({"conforme", "possible", "certain", "incomplet"})
                    .contains(verdicts.value(QStringLiteral("08/09/2026"))));
}

// Two devices printing one serial (the generation-3 and generation-5 samples): each is named by its
// archive id, a bare serial is refused with both listed, and the one archived by mistake is removed
// once its serial is typed, though it was given a venue. The hash list shows is that of the original file, as
// sha256sum gives it.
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
        {{"archive", "venue", "--archive", archive, "--device", g3[1], "--name", "Le Zinc"}, 0, "^$"},
        {{"archive", "remove", "--archive", archive, "--device", g3[1], "--confirm", "0"}, 1, "rien n'a été"},
        {{"archive", "remove", "--archive", archive, "--device", g3[1], "--confirm", serial},
         0,
         "removed device"},
        // Its venue stays, without it.
        {{"archive", "venue", "list", "--archive", archive}, 0, "^venue \\d+ \"Le Zinc\"\\n$"},
        {{"archive", "coverage", "--archive", archive, "--serial", serial}, 0, "^device "},
        {{"archive", "verify", "--archive", archive}, 0, "OK\\n$"},
    };
    // The night verdicts the coverage of a device keeps go with the device.
    const QString keptOfGen3 =
        QStringLiteral("SELECT count(*) FROM night_verdicts WHERE device_id = ") + g3[1];
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args.join(' ').toStdString());
        if (step.args.contains("remove") && step.status == 0) EXPECT_GT(scratch->count(keptOfGen3), 0);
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
    EXPECT_EQ(scratch->count(keptOfGen3), 0);
}

namespace {
QString archiveSample(const char* name) {
    return QStringLiteral(VORL_SOURCE_DIR "/samples/") + QString::fromLatin1(name);
}

// The files and folders a run left in a folder.
QStringList archiveFolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Standard output and standard error as they reach their devices, in one list, in the order they
// arrive: a stream that keeps its text until the end shows it last.
class ArrivalLog : public QIODevice {
public:
    ArrivalLog(QStringList& log, const char* name) : m_log(log), m_name(name) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        for (const QString& line : QString::fromUtf8(data, size).split('\n', Qt::SkipEmptyParts))
            m_log << QString::fromLatin1(m_name) + line.section(' ', 0, 0);
        return size;
    }

private:
    QStringList& m_log;
    const char* m_name;
};
} // namespace

// A mistyped or foreign address is refused and creates nothing; a command that reads never creates an
// archive.
TEST(ArchiveAddresses, RefusedAddressesAndMissingArchivesCreateNothing) {
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString sample = archiveSample("gen5-3days.qlv");
    const QString missing = dir.filePath(QStringLiteral("missing/archive.sqlite"));
    const struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"archive", "import", sample, "--archive", "postgresql:/localhost/vorl"},
         "Adresse d'archive illisible"},
        {{"archive", "import", sample, "--archive", "postgressql://u:pw@localhost/vorl"},
         "Adresse d'archive illisible"},
        {{"archive", "import", sample, "--archive", "mysql://localhost/vorl"}, "Adresse d'archive illisible"},
        {{"archive", "list", "--archive", "http://localhost/vorl"}, "Adresse d'archive illisible"},
        {{"archive", "list", "--archive", missing}, "introuvable"},
        {{"archive", "coverage", "--serial", "1", "--archive", missing}, "introuvable"},
        {{"archive", "extract", "--download", "1", "--out", "x.qlv", "--archive", missing}, "introuvable"},
        {{"archive", "verify", "--archive", missing}, "introuvable"},
        {{"stats", "--serial", "1", "--from", "01/01/2026", "--to", "02/01/2026", "--archive", missing},
         "introuvable"},
        {{"export", "--serial", "1", "--what", "levels", "--format", "csv", "--archive", missing},
         "introuvable"},
        {{"compliance", "--serial", "1", "--from", "01/01/2026", "--to", "02/01/2026", "--archive", missing},
         "introuvable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = runVorlCli(c.args);
        EXPECT_EQ(run.status, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.message)))
            << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("pw@")));
        EXPECT_EQ(archiveFolderEntries(dir.path()), QStringList{}) << "nothing created";
    }
    QDir::setCurrent(saved);
}

// Each file's result is printed as its download is committed, after its "importing" note.
TEST(ArchiveImportOutput, EachResultIsPrintedWhenItsFileIsDone) {
    QTemporaryDir dir;
    QStringList log;
    ArrivalLog outDevice(log, "out:"), errDevice(log, "err:");
    QTextStream out(&outDevice), err(&errDevice);
    CliStreams io{out, err};
    const QString first = archiveSample("gen5-3days.qlv"), second = archiveSample("gen3-3days.qlv");
    ASSERT_EQ(
        runCli({"vorl-cli", "archive", "import", first, second, "--archive", dir.filePath("a.sqlite")}, io),
        0);
    EXPECT_EQ(log,
              (QStringList{"err:importing", "out:" + first + ':', "err:importing", "out:" + second + ':'}));
}

// Names and venues from the archive, and file names, reach the terminal with their control and
// direction characters escaped: no line can be forged or recoloured.
TEST(ArchiveImportOutput, HostileTextIsEscapedEverywhereItIsPrinted) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    const QString hostile =
        dir.filePath(QStringLiteral("week\n\x1b[31mdevice 1 generation 5\r\u202Eqlv.qlv"));
    ASSERT_TRUE(QFile::copy(archiveSample("gen5-3days.qlv"), hostile));
    const CliRun imported = runVorlCli({"archive", "import", hostile, "--archive", archive});
    ASSERT_EQ(imported.status, 0) << imported.out.toStdString();
    const QString serial = imported.out.section(QStringLiteral(" of "), 1).section(',', 0, 0);
    const QString venue = QStringLiteral("Salle\n\x1b]0;titre\x07\u202Edevice");
    EXPECT_EQ(
        runVorlCli({"archive", "venue", "--serial", serial, "--name", venue, "--archive", archive}).status,
        0);
    const CliRun tooLong = runVorlCli(
        {"archive", "venue", "--serial", serial, "--name", QString(201, 'x'), "--archive", archive});
    EXPECT_EQ(tooLong.status, 1);
    const CliRun runs[] = {
        imported,
        runVorlCli({"archive", "list", "--archive", archive}),
        runVorlCli({"archive", "import", hostile, "--archive", archive}),
        runVorlCli({"archive", "coverage", "--serial", serial + "\x1b[2J", "--archive", archive}),
    };
    for (const CliRun& run : runs) {
        SCOPED_TRACE(run.out.toStdString());
        for (const QString& line : (run.out + run.err).split('\n', Qt::SkipEmptyParts)) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("device 1 ")));
            for (const QChar c : line)
                EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() != 0x202E)
                    << line.toStdString();
        }
    }
    EXPECT_TRUE(runs[1].out.contains(QStringLiteral("venue \"Salle\\n\\e]0;titre\\x07\\u{202E}device\"")))
        << runs[1].out.toStdString();
}

namespace {
// Runs vorl-cli as main() does, from the bytes of its arguments.
CliRun runVorlCliBytes(const std::vector<QByteArray>& args) {
    std::vector<char*> argv;
    QByteArray program("vorl-cli");
    argv.push_back(program.data());
    std::vector<QByteArray> copies = args;
    for (QByteArray& arg : copies)
        argv.push_back(arg.data());
    std::unique_ptr<QTemporaryDir> links;
    const QStringList arguments = LinkRawFileNames(ArgumentsFromBytes(int(argv.size()), argv.data()), links);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    CliStreams io{outStream, errStream};
    const int status = runCli(arguments, io);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}
} // namespace

// A file whose name is not UTF-8 (written by an older system) opens in every command, and its name is
// printed and kept with the bytes that are not UTF-8 escaped.
TEST(ArchiveImportOutput, NamesThatAreNotUtf8OpenAndAreShownEscaped) {
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/semaine-caf\xE9-\xFF.qlv";
    QFile sample(archiveSample("gen5-3days.qlv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
    const QByteArray archive = QFile::encodeName(dir.filePath(QStringLiteral("a.sqlite")));
    const QString shown = QStringLiteral("semaine-caf\\xE9-\\xFF.qlv");

    const CliRun imported = runVorlCliBytes({"archive", "import", raw, "--archive", archive});
    EXPECT_EQ(imported.status, 0) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(dir.path() + '/' + shown + QStringLiteral(": download 1")))
        << imported.out.toStdString();
    const CliRun listed = runVorlCliBytes({"archive", "list", "--archive", archive});
    EXPECT_TRUE(listed.out.contains("\"" + dir.path() + '/' + shown + "\"")) << listed.out.toStdString();
    const CliRun info = runVorlCliBytes({"info", raw});
    EXPECT_EQ(info.status, 0) << info.out.toStdString();
    const CliRun written = runVorlCliBytes({"archive", "extract", "--download", "1", "--archive", archive,
                                            "--out", QFile::encodeName(dir.path()) + "/copie-\xE9.qlv"});
    EXPECT_EQ(written.status, 2) << "never written under another name";
    EXPECT_TRUE(written.err.contains(QStringLiteral("copie-\\xE9.qlv"))) << written.err.toStdString();
    EXPECT_EQ(TerminalText(QString::fromUtf8("a\xC3\xA9\xE2\x80\xAE")), QStringLiteral("aé\\u{202E}"));
    ::unlink(raw.constData()); // the folder's own removal goes by names it cannot spell
}

// --archive always takes a location: an empty or blank one is a usage error, never the default file;
// "off" says the archive is switched off.
TEST(ArchiveOption, ABlankLocationIsRefusedAndOffIsSaidInWords) {
    const QString sample = archiveSample("gen5-3days.qlv");
    const QStringList commands[] = {
        {"archive", "list"},
        {"archive", "import", sample},
        {"stats", "--serial", "1", "--from", "05/03/2009", "--to", "05/03/2009"},
        {"compliance", "--serial", "1", "--from", "05/03/2009", "--to", "05/03/2009"},
    };
    for (const QStringList& command : commands) {
        for (const char* blank : {"", "  "}) {
            const CliRun run = runVorlCli(command + QStringList{"--archive", blank});
            EXPECT_EQ(run.status, 2) << command.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("--archive needs a location")))
                << run.err.toStdString();
        }
        const CliRun off = runVorlCli(command + QStringList{"--archive", "off"});
        EXPECT_NE(off.status, 0) << command.join(' ').toStdString();
        EXPECT_FALSE((off.out + off.err).contains(QStringLiteral("VORL_ARCHIVE=off")));
    }
}
