/*
 * Checks where Settings looks for the role password and how it reads the file, by writing small
 * files into temporary folders and steering the lookup through environment variables and the
 * system file path set for testing. Both are process-wide state, so init() resets them first and
 * each test then sets just what it needs. A test calls Settings::rolePassword() and compares the
 * value, or catches the DbError it raises and searches its message for the path and the reason.
 * The table-driven tests take their rows from the function of the same name ending in _data.
 */
#include "data/dberror.h"
#include "session/settings.h"
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

// The deployment settings file: the role password as the administrator wrote it.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row that
    // stops at a failed check cannot pass its variables on to the next one.
    void init()
    {
        // This variable wins over the files (see environmentComesFirst), so one exported by the
        // calling shell would hide every file written here.
        qunsetenv("ORBEX_ROLE_PASSWORD");
        for (const char *name : {"ORBEX_CONFIG", "INVOCATION_ID", "CREDENTIALS_DIRECTORY"})
            qunsetenv(name);
        // Nothing of this machine's own settings takes part.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("none"))));
        // Nothing creates the folder "none", so the system file and the user's file are both
        // absent until a test points elsewhere.
        Settings::setSystemFileForTesting(m_dir.filePath(QStringLiteral("none/system.conf")));
    }

    // Runs once after the last test. A lookupOrder row that stops early skips its own way back, so
    // the working folder is moved here as well.
    void cleanupTestCase()
    {
        qunsetenv("ORBEX_CONFIG");
        QDir::setCurrent(QDir::tempPath());
    }

    // Standing among the slots does not make this a test: Qt Test runs only slots that take no
    // parameters and return void. The file is closed when f goes out of scope, so the bytes are on
    // disk before the caller reads the settings.
    static void write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Gives the message of the DbError that the call raises, or an empty string when it raises
    // none, so a later contains() check fails if the expected error did not come. Other exceptions
    // pass through.
    static QString raised(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const DbError &e) {
            return e.message();
        }
        return {};
    }

    // Which file gives the password: ORBEX_CONFIG alone when set, then the
    // system file, then the user's; never one in the working folder.
    void lookupOrder_data()
    {
        QTest::addColumn<QStringList>("present");   // of env, system, user, cwd: each holds its own name as password
        QTest::addColumn<bool>("configVariable");   // ORBEX_CONFIG names the env file (present or not)
        QTest::addColumn<QString>("password");
        QTest::newRow("working folder never") << QStringList{"cwd"} << false << "";
        QTest::newRow("system before user") << QStringList{"system", "user", "cwd"} << false << "SYSTEM";
        QTest::newRow("user without a system file") << QStringList{"user", "cwd"} << false << "USER";
        QTest::newRow("ORBEX_CONFIG first") << QStringList{"env", "system", "user"} << true << "ENV";
        // The file named by the variable replaces the whole lookup rather than heading it:
        // although system and user files exist here, the result is empty and not "SYSTEM".
        QTest::newRow("ORBEX_CONFIG missing: no other") << QStringList{"system", "user"} << true << "";
    }
    void lookupOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, configVariable);
        QFETCH(QString, password);
        QTemporaryDir root;
        const QMap<QString, QString> paths{{"env", root.filePath("env/orbex.conf")},
                                           {"system", root.filePath("etc/orbex/orbex.conf")},
                                           {"user", root.filePath("home/.config/orbex/orbex.conf")},
                                           {"cwd", root.filePath("cwd/orbex.conf")}};
        // Each file holds its own name in capitals, such as password=SYSTEM, so the value read
        // back tells which file was used.
        for (const QString &which : present)
            write(paths[which], "[role]\npassword=" + which.toUpper().toUtf8() + "\n");
        // Made for rows without a file in it too, as setCurrent() needs a folder that exists.
        QDir().mkpath(root.filePath("cwd"));
        QVERIFY(QDir::setCurrent(root.filePath("cwd")));
        // The user's file is looked up as orbex/orbex.conf below this folder, which is the path
        // kept under "user".
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("home/.config")));
        Settings::setSystemFileForTesting(paths["system"]);
        if (configVariable)
            qputenv("ORBEX_CONFIG", QFile::encodeName(paths["env"]));
        QCOMPARE(Settings::rolePassword(), password);
        if (password.isEmpty()) {
            // The message names where to put it, not the working folder.
            const QString message = Settings::missingRolePasswordMessage();
            QVERIFY2(!message.contains(root.filePath("cwd")), qPrintable(message));
            QVERIFY2(message.contains(configVariable ? paths["env"] : paths["system"]), qPrintable(message));
            // Without the variable, the message has to offer both places and the manual page.
            if (!configVariable)
                QVERIFY2(message.contains(paths["user"]) && message.contains("orbex.conf(5)"), qPrintable(message));
        }
        // Leaves the folder before root goes out of scope and deletes it.
        QDir::setCurrent(QDir::tempPath());
    }

    // Mended: a file that exists but cannot be read is an error naming it and
    // why, not "not configured"; a later file is not used instead.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The reason comes from strerror() rather than being spelled out, so the row holds
        // whatever wording the C library gives for that error.
        QTest::newRow("a folder") << "folder" << QString::fromLocal8Bit(strerror(EISDIR));
        QTest::newRow("no read permission") << "mode 000" << QString::fromLocal8Bit(strerror(EACCES));
        // Mended: these grew without end (2 GB, then std::bad_alloc) or waited for a writer.
        QTest::newRow("a device") << "device"
                                  << "not a regular file";
        QTest::newRow("a FIFO") << "fifo"
                                << "not a regular file";
        QTest::newRow("too large") << "large"
                                   << "larger than 64 KiB";
    }
    void unreadableFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == "mode 000" && ::geteuid() == 0)
            QSKIP("root reads any file");
        QTemporaryDir root;
        const QString system = root.filePath("etc/orbex/orbex.conf");
        QDir().mkpath(QFileInfo(system).absolutePath());
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(system));
        } else if (kind == "device") {
            // The path is a link, so it is the kind of its target that has to be recognised.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), system));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(system).constData(), 0600), 0);
        } else if (kind == "large") {
            // The filler alone is as long as the limit, and the 23 bytes before it take the file
            // over. The password stands at the front, so a reader that merely cut the file off
            // would return SYSTEM and raise nothing.
            write(system, "[role]\npassword=SYSTEM\n" + QByteArray(Settings::kMaxFileBytes, ';'));
        } else {
            // The permissions go last, since the file could not be opened for writing without
            // them.
            write(system, "[role]\npassword=SYSTEM\n");
            QVERIFY(QFile::setPermissions(system, {}));
        }
        // A readable file next in the order: falling through to it would return USER without an
        // error, leave the message empty and fail the check.
        write(root.filePath("home/orbex/orbex.conf"), "[role]\npassword=USER\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("home")));
        Settings::setSystemFileForTesting(system);
        const QString message = raised([] { Settings::rolePassword(); });
        QVERIFY2(message.contains(system) && message.contains(reason), qPrintable(message));
    }

    // A service's messages name the file the administrator edits, not the
    // credential copy systemd hands the run.
    void serviceNamesTheFileTheAdminEdits()
    {
        QTemporaryDir credentials;
        const QString copy = credentials.filePath("orbex.conf");
        // This file can be read but has no role section, so the password is empty without an
        // error, and it is the "missing" message that gets tested first.
        write(copy, "[other]\nkey=1\n");
        qputenv("CREDENTIALS_DIRECTORY", QFile::encodeName(credentials.path()));
        qputenv("INVOCATION_ID", "0123456789abcdef");
        qputenv("ORBEX_CONFIG", QFile::encodeName(copy));
        QCOMPARE(Settings::rolePassword(), QString());
        QString message = Settings::missingRolePasswordMessage();
        QVERIFY2(message.contains("/etc/orbex/orbex.conf") && !message.contains(credentials.path()),
                 qPrintable(message));

        // With a folder in place of the copy, reading now raises an error, which tests the second
        // kind of message for the same naming rule.
        QVERIFY(QFile::remove(copy));
        QVERIFY(QDir().mkpath(copy));
        message = raised([] { Settings::rolePassword(); });
        QVERIFY2(message.contains("/etc/orbex/orbex.conf")
                     && message.contains(QString::fromLocal8Bit(strerror(EISDIR))),
                 qPrintable(message));
        // Only the path is translated: no file "password" was written to the credentials folder.
        QCOMPARE(Settings::adminPath(credentials.filePath("password")),
                 QStringLiteral("/etc/orbex/password (the service's credential password)"));

        // Without ORBEX_CONFIG a service is pointed at the system file only.
        qunsetenv("ORBEX_CONFIG");
        message = Settings::missingRolePasswordMessage();
        // The second path is the user's file under the XDG_CONFIG_HOME that init() set;
        // INVOCATION_ID is still set, so this remains a service's message.
        QVERIFY2(message.contains(Settings::systemFile()) && !message.contains(m_dir.filePath("none/orbex/orbex.conf")),
                 qPrintable(message));
    }

    // Mended: a value with a comma is read whole (QSettings reads it as a
    // list, which came back as "not configured").
    void rolePasswordReadWhole_data()
    {
        // Raw bytes, so that a row fixes line ends, blanks and encoding exactly.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");

        QTest::newRow("plain") << QByteArray("[role]\npassword=THE29CHARACTERROLEPASSWORD000\n")
                               << "THE29CHARACTERROLEPASSWORD000";
        QTest::newRow("comma") << QByteArray("[role]\npassword=AB,CD\n") << "AB,CD";
        QTest::newRow("commas and blanks inside") << QByteArray("[role]\npassword=a, b ,c\n") << "a, b ,c";
        QTest::newRow("quoted with a comma") << QByteArray("[role]\npassword=\"x,y\"\n") << "x,y";
        // The file holds the five characters a=b\n: only the first equals sign separates key from
        // value, and the backslash starts no escape.
        QTest::newRow("equals sign and backslash") << QByteArray("[role]\npassword=a=b\\n\n") << "a=b\\n";
        QTest::newRow("blanks around, CR LF, byte-order mark")
            << QByteArray("\xEF\xBB\xBF[role]\r\n  password =  P,W  \r\n") << "P,W";
        QTest::newRow("other sections and comments")
            << QByteArray("[other]\npassword=NOT\n; password=NOT\n[role]\n# comment\nuser=x\npassword=YES,1\n")
            << "YES,1";
        // A semicolon inside a value does not begin a comment, unlike the one that begins a line
        // in the row above.
        QTest::newRow("non-ASCII and a semicolon")
            << QByteArray("[role]\npassword=ç;é,ü\n") << QString::fromUtf8("ç;é,ü");
        QTest::newRow("empty value") << QByteArray("[role]\npassword=\n") << "";
        QTest::newRow("no role section") << QByteArray("password=LOOSE\n") << "";
    }

    void rolePasswordReadWhole()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);
        const QString path = m_dir.filePath(QStringLiteral("orbex.conf"));
        QFile f(path);
        // The path is the same for every row, so the previous row's text has to be cut off.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        // Closed by hand because f is still in scope when rolePassword() opens the file, and
        // buffered bytes might not be written yet.
        f.close();
        qputenv("ORBEX_CONFIG", QFile::encodeName(path));
        QCOMPARE(Settings::rolePassword(), password);
    }

    // Both sources are present, and the variable wins even over a file named by ORBEX_CONFIG. Its
    // comma comes through whole, as it does from a file.
    void environmentComesFirst()
    {
        const QString path = m_dir.filePath(QStringLiteral("orbex.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[role]\npassword=FROMFILE\n");
        f.close();
        qputenv("ORBEX_CONFIG", QFile::encodeName(path));
        qputenv("ORBEX_ROLE_PASSWORD", "FROM,ENV");
        QCOMPARE(Settings::rolePassword(), QStringLiteral("FROM,ENV"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
