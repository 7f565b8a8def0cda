#include "core/archive/ArchiveLocation.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>

TEST(ArchiveLocationTest, TextsNameTheEngineAndNeverShowThePassword) {
    EnvironmentGuard env;
    env.set("XDG_DATA_HOME", "/data");
    const struct Case {
        const char* text;
        ArchiveEngine engine;
        const char* shown; // displayText(); nullptr for a refused text
        const char* password;
    } cases[] = {
        {"off", ArchiveEngine::Off, "off", ""},
        {"", ArchiveEngine::Sqlite, "/data/vorl-analyser/archive.sqlite", ""},
        {"/srv/a.sqlite", ArchiveEngine::Sqlite, "/srv/a.sqlite", ""},
        {"postgresql://ops:s3cr%40t@db.example:5433/vorl", ArchiveEngine::Postgres,
         "postgresql://ops:****@db.example:5433/vorl", "s3cr@t"},
        {"postgres://ops@db/vorl", ArchiveEngine::Postgres, "postgresql://ops@db/vorl", ""},
        {"postgresql://ops:pw@db/", ArchiveEngine::Off, nullptr, ""},
        {"postgresql://ops:pw@db:99999/vorl", ArchiveEngine::Off, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ArchiveLocation location;
        QString error;
        const bool ok = ParseArchiveLocation(QString::fromUtf8(c.text), location, &error);
        ASSERT_EQ(ok, c.shown != nullptr);
        if (!ok) {
            EXPECT_FALSE(error.contains(QStringLiteral(":pw@"))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(location.engine, c.engine);
        EXPECT_EQ(location.displayText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(location.password, QString::fromUtf8(c.password));
    }
    EXPECT_EQ(MaskPasswords(QStringLiteral("échec postgresql://u:abc@h/d ici")),
              QStringLiteral("échec postgresql://u:****@h/d ici"));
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
        ArchiveLocation location;
        ASSERT_TRUE(ResolveArchiveLocation(QString::fromUtf8(c.commandLine), location));
        EXPECT_EQ(location.path, QString::fromUtf8(c.path));
    }
}
