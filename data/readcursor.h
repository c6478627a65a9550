#pragma once
#include "data/querybase.h"
#include <QVector>
#include <memory>

class NativeCursor;

// A SELECT read once front to back: rows are not kept, so memory stays flat
// however large the result (the export files). It cannot be edited. A row
// the database fails to produce raises from open() or next() (operation
// "fetch"): a failed read never passes for the end of the result.
class ReadCursor : public QueryBase
{
public:
    explicit ReadCursor(Connection *connection = nullptr);
    ~ReadCursor() override;

    // Runs the statement and stands on its first row.
    void open();
    void close();
    bool active() const { return m_active; }

    void next();
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_rowsRead == 0 && m_eof; }

private:
    void openNative(std::unique_ptr<NativeCursor> cursor);
    void fetchRow();
    void fetchDriverRow();
    void clearAll();
    QVariant currentValue(int index) const override;
    bool currentIsNull(int index) const override;
    bool appendNativeText(int index, QByteArray &out, bool numericColumn, bool *numeric) const override;

    bool m_active = false;
    bool m_eof = true;
    int m_rowsRead = 0;
    std::unique_ptr<QSqlQuery> m_stream;
    std::unique_ptr<NativeCursor> m_native;   // the same past the driver, where the backend reads so
    mutable QVector<QVariant> m_row;
    mutable bool m_rowRead = true;   // m_row holds the native row
};
