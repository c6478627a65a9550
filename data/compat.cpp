/*
 * Runs the dialect's compatibility script, or nothing when it is empty.
 */
#include "data/compat.h"
#include "data/connection.h"
#include "data/sqlscript.h"

void installCompatFunctions(Connection &c)
{
    const QString script = c.dialect().compatFunctionsScript();
    if (!script.isEmpty())
        runSqlScript(c, script);
}
