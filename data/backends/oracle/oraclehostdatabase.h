#pragma once
#include "data/hostdatabase.h"

// The ERP's own statements, as the installed host database expects them.
class OracleHostDatabase : public HostDatabase
{
public:
    Backend backend() const override { return Backend::Oracle; }
    void enableRole(Query &q, const QString &password) const override;
    // SET ROLE takes no bind variable: the statement holds the password.
    void prepareEnableRole(Query &q, const QString &password) const;
    void prepareSetNlsParameters(Query &q) const override;
    void prepareSetCompany(Query &q, double company) const override;
    void prepareGetCompany(Query &q) const override;
    void prepareNextValue(Query &q, const QString &sequence) const override;
    void prepareServerTime(Query &q) const override;
    void prepareRestrictionFlags(Query &q) const override;
};
