#pragma once

#include "core/archive/ArchiveResult.h"

#include <QList>
#include <QString>
#include <utility>

// Where the archive lives: an SQLite file on a local disk (the default), a PostgreSQL server shared
// by several PCs, or nowhere (archiving switched off).
enum class ArchiveEngine { Off, Sqlite, Postgres };

// What opening the archive may do: an import creates a missing archive, a command that only reads
// refuses it ("introuvable") and never leaves an empty file or database behind.
// MustBeCurrent: as MustExist, and an archive of an older schema is refused instead of migrated (the web
// server changes no schema: its owner runs the migration once, by hand).
enum class ArchiveOpenMode { CreateIfMissing, MustExist, MustBeCurrent };

struct ArchiveLocation {
    ArchiveEngine engine = ArchiveEngine::Off;
    QString path; // SQLite: the file, or a "file:" URI as the user gave it

    // PostgreSQL, from postgresql://user[:password]@host[:port]/database[?name=value...]. Empty parts
    // are left to the client library, which reads PGHOST, PGPORT, PGUSER, PGPASSWORD, ~/.pgpass and
    // PGSSLMODE itself.
    QString host;
    int port = 0; // 0: the client's default
    QString user;
    QString password;
    QString database;
    // The URL's parameters the client library is given (sslmode, connect_timeout...), in their order.
    QList<std::pair<QString, QString>> parameters;

    bool isOff() const { return engine == ArchiveEngine::Off; }

    // SQLite: the file on disk (the path of a "file:" URI), and whether the path is such a URI.
    QString sqliteFile() const;
    bool isSqliteUri() const;
    // SQLite: a parameter of a "file:" URI (mode=ro...), empty when absent.
    QString sqliteUriParameter(const QString& name) const;

    // The location as a user may read it: the file, or the server URL with any password replaced by
    // "****". Every message and listing shows this, never the password.
    QString displayText() const;
};

// The default file: $XDG_DATA_HOME/vorl-analyser/archive.sqlite (~/.local/share/... when unset).
// The same for the window and vorl-cli, whatever the program's name.
QString DefaultArchivePath();

// Reads a location text: "off", a postgresql:// (or postgres://) URL, a "file:" URI or a file path.
// An empty text gives the default file. The French reason (no password in it) for a URL that cannot
// be read, a parameter the program does not pass on, or any other scheme.
ArchiveResult<ArchiveLocation> ParseArchiveLocation(const QString& text);

// The location in force: the command-line value when given, else VORL_ARCHIVE, else the default file.
ArchiveResult<ArchiveLocation> ResolveArchiveLocation(const QString& commandLineValue);

// A text with the user-info part of every address (user:password@) and every password=... replaced
// by "****": for messages that quote a driver's text, which may repeat what it was given.
QString MaskPasswords(const QString& text);

// A driver's error in the words of this program: the French cause for the common cases (disk full,
// read only, locked, server unreachable, authentication refused, damaged), then the driver's own
// text after "Détail :"; the driver's text alone when its cause is not one of those.
QString ArchiveFailureText(const QString& driverText);
