#include "core/archive/ArchiveLocation.h"
#include "ScratchArchive.h"
#include "TinyDownloads.h"
#include "support/EnvironmentGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(ArchiveLocationTest, TextsNameTheEngineAndNeverShowThePassword) {
    EnvironmentGuard env;
    env.set("XDG_DATA_HOME", "/data");
    const struct Case {
        const char* text;
        ArchiveEngine engine;
        const char* shown; // displayText(); nullptr for a refused text
        const char* password;
        const char* file = ""; // SQLite: the file on disk
    } cases[] = {
        {"off", ArchiveEngine::Off, "off", ""},
        {"", ArchiveEngine::Sqlite, "/data/vorl-analyser/archive.sqlite", ""},
        {"/srv/a.sqlite", ArchiveEngine::Sqlite, "/srv/a.sqlite", "", "/srv/a.sqlite"},
        {"C:/a.sqlite", ArchiveEngine::Sqlite, "C:/a.sqlite", "", "C:/a.sqlite"},
        {"file:/srv/a.sqlite?mode=ro", ArchiveEngine::Sqlite, "file:/srv/a.sqlite?mode=ro", "",
         "/srv/a.sqlite"},
        {"file:///srv/a%20b.sqlite?mode=ro", ArchiveEngine::Sqlite, "file:///srv/a%20b.sqlite?mode=ro", "",
         "/srv/a b.sqlite"},
        {"file://localhost/srv/a.sqlite", ArchiveEngine::Sqlite, "file://localhost/srv/a.sqlite", "",
         "/srv/a.sqlite"},
        {"postgresql://ops:s3cr%40t@db.example:5433/vorl", ArchiveEngine::Postgres,
         "postgresql://ops:****@db.example:5433/vorl", "s3cr@t"},
        {"postgres://ops@db/vorl", ArchiveEngine::Postgres, "postgresql://ops@db/vorl", ""},
        {"postgresql://ops@[::1]:5432/vorl", ArchiveEngine::Postgres, "postgresql://ops@[::1]:5432/vorl", ""},
        {"postgresql://db/vorl?sslmode=require&application_name=pc%201", ArchiveEngine::Postgres,
         "postgresql://db/vorl?sslmode=require&application_name=pc 1", ""},
        // Refused: a mistyped or foreign address, a parameter that would be dropped, a password the
        // URL syntax cannot hold; none may show the secret (pw, pa/ss, pa ss).
        {"postgresql://ops:pw@db/", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops:pw@db:99999/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgresql:/ops:pw@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgresql:ops:pw@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgressql://ops:pw@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"mysql://ops:pw@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"http://ops:pw@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops:pa/ss@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops:pa ss@localhost/vorl", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops@localhost/vorl?password=pw", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops@localhost/vorl?sslmod=require", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops:pw@localhost/vorl?sslmode=", ArchiveEngine::Off, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseArchiveLocation(QString::fromUtf8(c.text));
        const QString error = parsed ? QString() : parsed.error();
        ASSERT_EQ(parsed.ok(), c.shown != nullptr) << error.toStdString();
        if (!parsed) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Adresse d'archive illisible")))
                << error.toStdString();
            for (const char* secret : {":pw", "pa/ss", "pa ss", "=pw"})
                EXPECT_FALSE(error.contains(QString::fromUtf8(secret))) << error.toStdString();
            continue;
        }
        const ArchiveLocation& location = *parsed;
        EXPECT_EQ(location.engine, c.engine);
        EXPECT_EQ(location.displayText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(location.password, QString::fromUtf8(c.password));
        if (*c.file) {
            EXPECT_EQ(location.sqliteFile(), QString::fromUtf8(c.file));
        }
    }
    const struct Masked {
        const char* text;
        const char* masked;
    } texts[] = {
        {"échec postgresql://u:abc@h/d ici", "échec postgresql://****@h/d ici"},
        {"échec postgresql://u:a/b@c@h/d ici", "échec postgresql://****@h/d ici"},
        {"archive postgresql://u:****@h/d", "archive postgresql://u:****@h/d"},
        {"host=h password=abc user=u", "host=h password=**** user=u"},
        {"password='a b\\'c' user=u", "password=**** user=u"},
    };
    for (const Masked& m : texts)
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(m.text)), QString::fromUtf8(m.masked));
}

TEST(ArchiveLocationTest, CommandLineBeforeEnvironmentBeforeDefault) {
    EnvironmentGuard env;
    env.set("XDG_DATA_HOME", "/data");
    const struct Case {
        const char* commandLine;
        const char* environment; // nullptr: unset
        const char* path;
    } cases[] = {
        {"", nullptr, "/data/vorl-analyser/archive.sqlite"},
        {"", "/env.sqlite", "/env.sqlite"},
        {"/cli.sqlite", "/env.sqlite", "/cli.sqlite"},
        {"", "off", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.environment)
            env.set("VORL_ARCHIVE", c.environment);
        else
            env.unset("VORL_ARCHIVE");
        const auto location = ResolveArchiveLocation(QString::fromUtf8(c.commandLine));
        ASSERT_TRUE(location) << location.error().toStdString();
        EXPECT_EQ(location->path, QString::fromUtf8(c.path));
    }
}

namespace {
// What a program of another user (or of root, when no other is needed) met when it opened an archive:
// the error, the number of devices it read, and what an import answered.
struct LocationOpening {
    QString error;
    int devices = -1;
    QString import;
};

// Opens the archive in a child process, as "nobody" when `otherUser` and the tests run as root (root
// writes any file, whatever its mode), and tries an import.
LocationOpening openInChild(const ArchiveLocation& location, ArchiveOpenMode mode, bool otherUser) {
    int channel[2];
    if (::pipe(channel) != 0) return {QStringLiteral("pipe"), -1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (otherUser && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        QString error;
        QStringList answer;
        {
            auto archive = openOrWhy(location, error, mode);
            answer << error << QString::number(archive ? int(archive->devices()->size()) : -1);
            if (archive) {
                const ImportResult r =
                    archive->importDownload(tinyDownload(9, {{at(2, 10, 0), 1, 700}}, at(2, 11, 0)), 5, {});
                answer << (r.ok() ? QStringLiteral("ok") : r.error());
            }
        }
        const QByteArray bytes = answer.join(QLatin1Char('\n')).toUtf8();
        [[maybe_unused]] const auto written = ::write(channel[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(channel[0]);
    ::waitpid(pid, nullptr, 0);
    const QStringList parts = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    LocationOpening opening;
    opening.error = parts.value(0);
    opening.devices = parts.value(1, QStringLiteral("-1")).toInt();
    opening.import = parts.value(2);
    return opening;
}

unsigned locationModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}
} // namespace

// Each state a file may be in when a program opens it: a read never creates, an empty file is not a
// new archive, a new archive is private, an archive that cannot be written is read, not "damaged".
TEST(ArchiveOpening, EachFileStateOpensAsItShould) {
    enum class State { Missing, Empty, Archived, ArchivedLive, LogWithoutIndex };
    const struct Case {
        const char* name;
        State state;
        const char* location; // %1: the file
        unsigned folderMode, fileMode;
        ArchiveOpenMode mode;
        bool otherUser;
        const char* error; // empty: opens
        int devices;
        const char* import; // what an import answers ("ok", or a part of the refusal)
    } cases[] = {
        {"read of a missing file", State::Missing, "%1", 0755, 0, ArchiveOpenMode::MustExist, false,
         "introuvable", -1, ""},
        {"read of a missing URI", State::Missing, "file:%1?mode=ro", 0755, 0,
         ArchiveOpenMode::CreateIfMissing, false, "introuvable", -1, ""},
        {"import into a new file", State::Missing, "%1", 0755, 0, ArchiveOpenMode::CreateIfMissing, false, "",
         0, "ok"},
        {"empty file", State::Empty, "%1", 0755, 0644, ArchiveOpenMode::CreateIfMissing, false, "endommagée",
         -1, ""},
        {"read-only folder", State::Archived, "%1", 0555, 0644, ArchiveOpenMode::MustExist, true, "", 1,
         "lecture seule"},
        {"read-only folder, live log", State::ArchivedLive, "%1", 0555, 0644, ArchiveOpenMode::MustExist,
         true, "", 1, "lecture seule"},
        {"read-only folder, log without its index", State::LogWithoutIndex, "%1", 0555, 0644,
         ArchiveOpenMode::MustExist, true, "journal", -1, ""},
        {"read-only file", State::Archived, "%1", 0777, 0444, ArchiveOpenMode::CreateIfMissing, true, "", 1,
         "lecture seule"},
        {"read-only URI", State::Archived, "file://%1?mode=ro", 0755, 0644, ArchiveOpenMode::CreateIfMissing,
         false, "", 1, "lecture seule"},
    };
    const mode_t savedMask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("sub/archives"));
        const QString file = folder + QStringLiteral("/archive.sqlite");
        ArchiveLocation location;
        location.engine = ArchiveEngine::Sqlite;
        location.path = file;
        std::unique_ptr<Archive> live;
        if (c.state != State::Missing) {
            ASSERT_TRUE(QDir().mkpath(folder));
            if (c.state == State::Empty) {
                QFile empty(file);
                ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            } else {
                live = Archive::open(location).value();
                ASSERT_TRUE(live);
                ASSERT_TRUE(
                    live->importDownload(tinyDownload(1, {{at(1, 10, 0), 1, 650}}, at(1, 12, 0)), 5, {})
                        .ok());
                if (c.state == State::Archived) live.reset();
                if (c.state == State::LogWithoutIndex) QFile::remove(file + QStringLiteral("-shm"));
            }
            for (const QString& part : QDir(folder).entryList(QDir::Files))
                ::chmod(QFile::encodeName(folder + '/' + part).constData(), c.fileMode);
            ::chmod(QFile::encodeName(folder).constData(), c.folderMode);
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("sub"))).constData(), 0755);
        location.path = QString::fromUtf8(c.location).arg(file);
        const LocationOpening opened = openInChild(location, c.mode, c.otherUser);
        const unsigned newFolderMode = locationModeOf(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        live.reset();
        if (*c.error) {
            EXPECT_TRUE(opened.error.contains(QString::fromUtf8(c.error))) << opened.error.toStdString();
        } else {
            EXPECT_TRUE(opened.error.isEmpty()) << opened.error.toStdString();
        }
        EXPECT_EQ(opened.devices, c.devices);
        EXPECT_TRUE(opened.import.contains(QString::fromUtf8(c.import))) << opened.import.toStdString();
        if (c.state == State::Missing && *c.error) {
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
        if (c.state == State::Empty) {
            EXPECT_EQ(QFileInfo(file).size(), 0);
        }
        if (c.state == State::Missing && !*c.error) {
            EXPECT_EQ(newFolderMode, 0700u);
            EXPECT_EQ(locationModeOf(file), 0600u);
        }
    }
    ::umask(savedMask);
}

namespace {
QStringList g_sessionWarnings;
void keepSessionWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_sessionWarnings << text;
}
} // namespace

// The server ends the session between two files (a restart): the next file gets a new session, a
// server that refuses it is reported as a lost connection, and Qt prints nothing of its own.
TEST(ArchiveServerSession, ALostSessionIsOpenedAgainOrReportedAsLost) {
    ScratchArchive scratch(Engine::Postgres);
    if (!scratch.available()) GTEST_SKIP() << "no PostgreSQL server given (VORL_TEST_PG_URL or PGHOST)";
    auto archive = scratch.open();
    ASSERT_TRUE(archive);
    g_sessionWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepSessionWarning);
    auto endSessions = [&](bool allowNew) {
        ArchiveLocation admin = scratch.location;
        admin.database = QStringLiteral("postgres");
        rawQuery(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                            .arg(scratch.location.database, allowNew ? "true" : "false"));
        rawQuery(admin,
                 QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                "'%1'")
                     .arg(scratch.location.database));
    };
    for (int day = 1; day <= 3; ++day) {
        SCOPED_TRACE(day);
        const bool refused = day == 2;
        endSessions(!refused);
        const ArchiveStatus connected = archive->ensureConnected();
        EXPECT_EQ(connected.ok(), !refused);
        if (refused) {
            EXPECT_TRUE(connected.error().contains(QStringLiteral("connexion au serveur perdue")))
                << connected.error().toStdString();
            continue;
        }
        EXPECT_TRUE(
            archive->importDownload(tinyDownload(1, {{at(day, 10, 0), 1, 650}}, at(day, 12, 0)), 5, {}).ok());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_sessionWarnings, QStringList{});
    EXPECT_EQ(scratch.count(QStringLiteral("SELECT count(*) FROM downloads")), 2);
}

// sslmode=require is passed on: a server without TLS is refused, one with TLS is reached encrypted.
TEST(ArchiveServerSession, AnEncryptedConnectionAskedForIsNeverMadeInClear) {
    ScratchArchive scratch(Engine::Postgres);
    if (!scratch.available()) GTEST_SKIP() << "no PostgreSQL server given (VORL_TEST_PG_URL or PGHOST)";
    ArchiveLocation encrypted = scratch.location;
    encrypted.parameters = {{QStringLiteral("sslmode"), QStringLiteral("require")}};
    const QString sslQuery = QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    ASSERT_EQ(rawQuery(scratch.location, QStringLiteral("SHOW ssl")).toString(), QStringLiteral("off"));
    QString error;
    EXPECT_FALSE(openOrWhy(encrypted, error));
    EXPECT_FALSE(error.isEmpty());

    // The same server with a certificate of its own.
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("server.crt")),
                  key = dir.filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-new", "-x509", "-nodes", "-days", "1", "-subj",
                                              "/CN=localhost", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl is not available";
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(key).constData(), 0600);
    if (::getuid() == 0)
        if (const passwd* server = ::getpwnam("postgres")) [[maybe_unused]]
            const int owned = ::chown(QFile::encodeName(key).constData(), server->pw_uid, server->pw_gid);
    auto configure = [&](bool on) {
        for (const QString& sql :
             on ? QStringList{QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'").arg(cert),
                              QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1'").arg(key),
                              QStringLiteral("ALTER SYSTEM SET ssl = on")}
                : QStringList{QStringLiteral("ALTER SYSTEM RESET ssl"),
                              QStringLiteral("ALTER SYSTEM RESET ssl_cert_file"),
                              QStringLiteral("ALTER SYSTEM RESET ssl_key_file")})
            rawQuery(scratch.location, sql);
        rawQuery(scratch.location, QStringLiteral("SELECT pg_reload_conf()"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    configure(true);
    if (rawQuery(scratch.location, QStringLiteral("SHOW ssl")).toString() != QLatin1String("on")) {
        configure(false);
        GTEST_SKIP() << "the server did not take the certificate";
    }
    {
        auto db = ArchiveDatabase::connect(encrypted);
        ASSERT_TRUE(db) << db.error().toStdString();
        EXPECT_TRUE((*db)->scalar(sslQuery).toBool());
    }
    ArchiveLocation verified = encrypted;
    verified.parameters = {{QStringLiteral("sslmode"), QStringLiteral("verify-full")},
                           {QStringLiteral("sslrootcert"), dir.filePath(QStringLiteral("other.crt"))}};
    EXPECT_FALSE(openOrWhy(verified, error)) << "a root certificate that does not exist";
    configure(false);
}

// A driver's failure is told in French first, with the driver's own words after "Détail :".
TEST(ArchiveFailureText, CommonCausesAreSaidInFrenchBeforeTheDriversWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"database or disk is full Unable to fetch row", "le disque est plein. Détail : "},
        {"attempt to write a readonly database", "l'archive est en lecture seule. Détail : "},
        {"database is locked", "l'archive est occupée par un autre programme. Détail : "},
        {"could not connect to server: Connection refused", "le serveur ne répond pas. Détail : "},
        {"FATAL: password authentication failed for user \"pc1\"", "le serveur a refusé l'identification. "},
        {"database disk image is malformed", "l'archive est endommagée. Détail : "},
        {"near \"SELEC\": syntax error", ""},
    };
    for (const auto& [driver, cause] : cases) {
        const QString text = ArchiveFailureText(QString::fromUtf8(driver));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(cause))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(driver))) << text.toStdString();
    }
}
