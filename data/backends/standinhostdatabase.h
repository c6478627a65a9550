#pragma once
#include "data/hostdatabase.h"

// The stand-in's objects, called with the same text on SQLite and PostgreSQL:
// the package level is folded into the function name (pkg_orbex_set_empresa).
class StandInHostDatabase : public HostDatabase
{
public:
    void enableRole(Query &q, const QString &password) const override;
    void prepareSetNlsParameters(Query &q) const override;
    void prepareSetCompany(Query &q, double company) const override;
    void prepareGetCompany(Query &q) const override;
    void prepareServerTime(Query &q) const override;
    void prepareRestrictionFlags(Query &q) const override;
};
