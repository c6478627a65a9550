#pragma once
// Shared by the NeoGrid export tests: the fixture and the run's fixed inputs.
#include "data/sqlscript.h"
#include "filebytes.h"
#include "testdb.h"
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTest>

namespace neogrid {

inline const QDate kDataInicial{2024, 3, 1};
inline const QDate kDataFinal{2024, 3, 31};
// The server's clock during the run: the header date of the register files.
inline const QDateTime kServerClock{QDate(2024, 4, 2), QTime(10, 20, 30)};

// Runs a fixture script of portable INSERT statements kept beside the tests.
inline void loadFixture(TestDb &db, const QString &name)
{
    db.runScriptFile(QStringLiteral(FIXTURE_DIR "/") + name);
}

}   // namespace neogrid
