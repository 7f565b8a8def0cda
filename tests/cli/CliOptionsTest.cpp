#include "cli/CliRun.h"
#include "cli/GeneratedFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every command reads its arguments the same way: each mistake is answered by a message that names it
// and a failed run, never a bare exit status.
TEST(CliOptions, EveryCommandAnswersABadArgumentWithAMessage) {
    GeneratedFiles files;
    ASSERT_TRUE(files.write());
    const QString file = files.gen5;
    const QString archive = files.dir.filePath(QStringLiteral("archive.sqlite"));
    const QString out = files.dir.filePath(QStringLiteral("out.qlv"));
    struct Case {
        QStringList args;
        const char* says;
        int status = 2;
    };
    const Case cases[] = {
        {{"archive", "list", "foo", "--archive", archive}, "'foo'"},
        {{"archive", "verify", "--archive", archive, "--colour", "red"}, "'--colour'"},
        {{"archive", "venue", "--device", "1", "--archive", archive}, "--name"},
        {{"archive", "extract", "--download", "abc", "--out", out, "--archive", archive}, "'abc'"},
        {{"archive", "extract", "--download", "0", "--out", out, "--archive", archive}, "'0'"},
        {{"archive", "coverage", "--device", "1", "--from", "32/01/2026", "--archive", archive},
         "YYYY-MM-DD"},
        {{"archive", "import", file, "--archive"}, "needs a value"},
        {{"archive", "verify", "--archive", " "}, "--archive needs a location"},
        {{"transfer", "--port", "/dev/null", "--out", out, "--archive", ""}, "--archive needs a location"},
        {{"stats", "--serial", "1", "--archive", "", "--from", "20/11/2023", "--to", "21/11/2023"},
         "--archive needs a location"},
        {{"archive", "list", "--archive", "off"}, "Archive désactivée", 1},
        {{"compliance", "--serial", "1", "--archive", "off", "--from", "20/11/2023", "--to", "21/11/2023"},
         "Archive désactivée",
         1},
        {{"generate", "--history", files.dir.path(), "--start", "2026-02-30"}, "'2026-02-30'"},
        {{"generate", "--generation", "5", "--start", "05/03/2009", "--days", "3", "--out", out, "extra"},
         "'extra'"},
        {{"info", file, "--colour", "red"}, "'--colour'"},
        {{"ports", "--rule", "extra"}, "'extra'"},
        {{"table", "leq", file, "--from", "20/11/2023", "--to", "tomorrow"}, "'tomorrow'"},
        {{"print", "table", "leq", file, "--from", "20/11/2023", "--to", "2023-02-30"}, "'2023-02-30'"},
        {{"params", file, "--change"}, "needs a value"},
        {{"template", file, "--start", "2023-13-01"}, "'2023-13-01'"},
        {{"graph", file, "--start", "20/11/2023", "--out", out + ".png", "extra"}, "'extra'"},
        {{"stats", file, "--from", "2023-11-31", "--to", "21/11/2023"}, "'2023-11-31'"},
        {{"export", file, "--what", "levels", "--format", "csv", "--from", "13/13/2023"}, "'13/13/2023'"},
        {{"compliance", file, "--from", "someday", "--to", "21/11/2023"}, "'someday'"},
        {{"simulate", file, "--speed"}, "needs a value"},
        {{"push", file}, "--server"},
        {{"push", file, "--server", "https://vorl.example.org", "--token", "vorl1_1.x"}, "VORL_TOKEN"},
        {{"push", file, "--server", "http://vorl.example.org", "--state", files.dir.path()}, "https://", 1},
        {{"push", file, "--server", "https://moi:secret@vorl.example.org"}, "mot de passe", 1},
        {{"transfer", "--port", "/dev/null", "--out", out, "--token=vorl1_1.x"}, "--token-file"},
        {{"transfer", "--port", "/dev/null", "--out", out, "--state", files.dir.path()}, "--push"},
        {{"transfer", "--port", "/dev/null", "--out", out, "--push", "https://vorl.example.org", "--ca", " "},
         "--ca needs a value"},
    };
    for (const Case& c : cases) {
        const CliRun run = runVorlCli(c.args);
        const QString said = run.out + run.err;
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says)))
            << c.args.join(' ').toStdString() << ": " << said.toStdString();
    }
    EXPECT_FALSE(QFile::exists(archive)) << "no usage error creates the archive";
}

// A day written YYYY-MM-DD means the same as DD/MM/YYYY to every command that takes a day.
TEST(CliOptions, EveryCommandTakesBothDayForms) {
    GeneratedFiles files;
    ASSERT_TRUE(files.write());
    const QString file = files.gen5;
    const QStringList commands[] = {
        {"table", "leq", file, "--from", "20/11/2023", "--to", "21/11/2023"},
        {"stats", file, "--from", "20/11/2023", "--to", "21/11/2023"},
        {"export", file, "--what", "levels", "--format", "csv", "--from", "20/11/2023", "--to", "21/11/2023"},
        {"compliance", file, "--from", "20/11/2023", "--to", "21/11/2023"},
        {"template", file, "--start", "21/11/2023", "--days", "3"},
    };
    for (const QStringList& command : commands) {
        QStringList iso = command;
        for (QString& arg : iso)
            if (arg.size() == 10 && arg[2] == QLatin1Char('/'))
                arg = QDate::fromString(arg, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate);
        const CliRun written = runVorlCli(command), isoWritten = runVorlCli(iso);
        EXPECT_EQ(written.status, 0) << command.join(' ').toStdString() << ": " << written.err.toStdString();
        EXPECT_EQ(isoWritten.status, 0)
            << iso.join(' ').toStdString() << ": " << isoWritten.err.toStdString();
        EXPECT_EQ(isoWritten.out, written.out) << iso.join(' ').toStdString();
    }
}
