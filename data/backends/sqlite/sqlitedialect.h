#pragma once
#include "data/dialect.h"

// "sqlite:/folder": one file per ERP schema, attached under the schema's name.
class SqliteDialect : public Dialect
{
public:
    // How long a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 30000;
    // The ERP's schemas, each a database file of the folder.
    static const QStringList &schemas();
    static QString folderOf(const QString &database);
    // SQLite's process-wide settings. SQLite takes them only before it starts
    // (a first connection, an auto extension): programs make them first thing.
    // Raises DbError naming the setting SQLite refused.
    static void configureProcess();

    // "sqlite:FOLDER".
    static bool serves(const QString &database);

    Backend backend() const override { return Backend::SQLite; }
    QString name() const override { return QStringLiteral("sqlite"); }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    void prepareSession(QSqlDatabase &db) const override;
    QVariant bindValue(ParamType type, const QVariant &value) const override;
    QString translate(const QString &sql) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    // Files in rollback-journal mode: a commit waits for every reader of the
    // file to finish and fails after the busy timeout. WAL lets them pass.
    QString concurrentWriteProblem(QSqlDatabase &db) const override;
    bool isReadOnlySession(QSqlDatabase &db) const override;
    // Rows read past Qt's driver: it converts every text to UTF-16 and caches
    // each row, a large share of a big export's time.
    std::unique_ptr<NativeCursor> openCursor(Connection &connection, const QString &sql, const QVariantList &values,
                                             const QString &op, const QString &statementText) const override;
    std::unique_ptr<SessionInterrupter> interrupter(QSqlDatabase &db) const override;

private:
    // The folder and, unless they may be made, every schema's file.
    void checkFiles() const;
    void readQualifiedFunctions(QSqlDatabase &db) const;
    void attachSchemas(QSqlDatabase &db) const;

    mutable QString m_folder;
    // Functions registered on the session as schema__name (the host
    // database's own, added by the host process), by qualified name, lower
    // case: translate() turns orbex.f( into orbex__f(.
    mutable QStringList m_qualifiedFunctions;
};
