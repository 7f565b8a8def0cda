#pragma once

#include <QString>

// Where the archive lives: an SQLite file on a local disk (the default), a PostgreSQL server shared
// by several PCs, or nowhere (archiving switched off).
enum class ArchiveEngine { Off, Sqlite, Postgres };

struct ArchiveLocation {
    ArchiveEngine engine = ArchiveEngine::Off;
    QString path; // SQLite: the file

    // PostgreSQL, from postgresql://user[:password]@host[:port]/database. Empty parts are left to the
    // client library, which reads PGHOST, PGPORT, PGUSER, PGPASSWORD, ~/.pgpass and PGSSLMODE itself.
    QString host;
    int port = 0; // 0: the client's default
    QString user;
    QString password;
    QString database;

    bool isOff() const { return engine == ArchiveEngine::Off; }

    // The location as a user may read it: the file, or the server URL with any password replaced by
    // "****". Every message and listing shows this, never the password.
    QString displayText() const;
};

// The default file: $XDG_DATA_HOME/vorl-analyser/archive.sqlite (~/.local/share/... when unset).
// The same for the window and vorl-cli, whatever the program's name.
QString DefaultArchivePath();

// Reads a location text: "off", a postgresql:// (or postgres://) URL, or a file path. An empty
// text gives the default file. False (with a French reason in *error, no password in it) for a URL
// that cannot be read.
bool ParseArchiveLocation(const QString& text, ArchiveLocation& location, QString* error = nullptr);

// The location in force: the command-line value when given, else VORL_ARCHIVE, else the default file.
bool ResolveArchiveLocation(const QString& commandLineValue, ArchiveLocation& location,
                            QString* error = nullptr);

// Any postgresql:// URL inside a text with its password replaced by "****": for messages that quote
// a driver's text, which may repeat what it was given.
QString MaskPasswords(const QString& text);
