#include "core/push/PushServerUrl.h"
#include "core/push/PushToken.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// https anywhere, http only to this machine, never a user name or password in the address; the
// upload path is added to the server's own.
TEST(PushInputs, ServerAddresses) {
    const struct Case {
        const char* url;
        const char* endpoint; // empty: refused
    } cases[] = {
        {"https://vorl.example.org", "https://vorl.example.org/api/v1/downloads"},
        {"https://vorl.example.org:8443/mesures/", "https://vorl.example.org:8443/mesures/api/v1/downloads"},
        {"https://vorl.example.org/api/v1/downloads", "https://vorl.example.org/api/v1/downloads"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/v1/downloads"},
        {"http://127.45.6.7", "http://127.45.6.7/api/v1/downloads"},
        {"http://LOCALHOST:80", "http://localhost:80/api/v1/downloads"},
        {"http://[::1]:9000", "http://[::1]:9000/api/v1/downloads"},
        {"http://vorl.example.org", ""},
        {"http://128.0.0.1", ""},
        {"http://127.0.0.1.example.org", ""},
        {"http://[::2]", ""},
        {"https://user:motdepasse@vorl.example.org", ""},
        {"https://jeton@vorl.example.org", ""},
        {"ftp://vorl.example.org", ""},
        {"https://vorl.example.org/?next=x", ""},
        {"vorl.example.org", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const PushServerUrl url = ParsePushServerUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(url.endpoint.toString(), QString::fromUtf8(c.endpoint)) << url.problem.toStdString();
        EXPECT_EQ(url.ok(), *c.endpoint != '\0');
        EXPECT_FALSE(url.problem.contains(QStringLiteral("motdepasse")));
    }
}

// The token from a file that only its owner may read (which wins over the environment), else from
// VORL_TOKEN; every refusal says why without repeating the token.
TEST(PushInputs, TokenSources) {
    QTemporaryDir dir;
    const QByteArray token = "vorl1_12.s3cr3t";
    const auto tokenFile = [&](const char* name, const QByteArray& content, QFileDevice::Permissions mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(mode);
        return path;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct Case {
        QString file;
        QByteArray environment;
        QByteArray expected; // empty: refused
        const char* problemHas;
    } cases[] = {
        {{}, token + "\n", token, ""},
        {tokenFile("good", token + "\n", owner), "vorl1_1.other", token, ""},
        {tokenFile("read-only", token, QFileDevice::ReadOwner), {}, token, ""},
        {tokenFile("group", token, owner | QFileDevice::ReadGroup), token, {}, "chmod 600"},
        {tokenFile("others", token, owner | QFileDevice::ReadOther), {}, {}, "chmod 600"},
        {tokenFile("group-write", token, owner | QFileDevice::WriteGroup), {}, {}, "chmod 600"},
        {tokenFile("empty", "\n", owner), {}, {}, "vide"},
        {tokenFile("two-words", token + " " + token, owner), {}, {}, "une seule ligne"},
        {dir.filePath(QStringLiteral("missing")), {}, {}, "n'existe pas"},
        {dir.path(), {}, {}, "fichier ordinaire"},
        {{}, {}, {}, "VORL_TOKEN"},
        {{}, token + "\r\nX-Injected: 1", {}, "une seule ligne"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + c.environment.toStdString());
        const PushToken read = ReadPushToken(c.file, c.environment);
        EXPECT_EQ(read.value, c.expected);
        EXPECT_EQ(read.ok(), !c.expected.isEmpty());
        EXPECT_TRUE(read.problem.contains(QString::fromUtf8(c.problemHas))) << read.problem.toStdString();
        EXPECT_FALSE(read.problem.contains(QStringLiteral("s3cr3t")));
    }
}
