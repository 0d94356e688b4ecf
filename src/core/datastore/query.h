#pragma once

#include <QSqlQuery>

// A query component: SQL text set by its user, values bound by name or position.
//
//   qv::TQuery& q = dm.qry;
//   q.close();
//   q.setSql("SELECT Class, StartTime FROM Classes WHERE Room = :room ORDER BY StartTime");
//   q.bindValue("room", room);                      // ":room" or "room"; QDate/QTime/bool converted
//   q.open();                                       // throws qv::EngineError
//   for (bool ok = q.first(); ok; ok = q.next())
//       use(q.text("Class"), q.timeValue("StartTime"));
//
//   q.setSql("UPDATE Classes SET Room = ? WHERE Room = ?");
//   q.addBindValue(newRoom); q.addBindValue(oldRoom);
//   qint64 changed = q.execSQL();
//
// open() reads the whole result and releases the statement at once, so an open query never
// holds a read lock that would keep other workstations from writing. Result values are the
// stored forms; the typed getters parse them (dates, times, Booleans).

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace qv {

class TDatabase;

class TQuery {
public:
    explicit TQuery(TDatabase& db, const QString& sql = {});
    TDatabase& database() const { return m_db; }

    void setSql(const QString& sql); // closes the query and clears the bindings
    QString sql() const { return m_sql; }
    void bindValue(const QString& name, const QVariant& value);
    void addBindValue(const QVariant& value);
    void clearBindings();

    void open();      // a statement that returns rows
    qint64 execSQL(); // any other statement; the rows it changed
    void close();
    bool active() const { return m_active; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int row() const { return m_row; }
    bool seek(int row);

    int fieldCount() const { return int(m_fields.size()); }
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    QVariant value(int column) const;
    QVariant value(const QString& field) const; // throws EngineError for an unknown field
    bool isNull(const QString& field) const;
    QString text(const QString& field) const; // "" for NULL
    qlonglong intValue(const QString& field) const;
    double doubleValue(const QString& field) const;
    bool boolValue(const QString& field) const;
    QDate dateValue(const QString& field) const;
    QTime timeValue(const QString& field) const;
    QDateTime dateTimeValue(const QString& field) const;
    const QList<QVariantList>& rows() const { return m_rows; }

private:
    QSqlQuery execute(bool forwardOnly);

    TDatabase& m_db;
    QString m_sql;
    QList<QPair<QString, QVariant>> m_named;
    QVariantList m_positional;
    bool m_active = false;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<QVariantList> m_rows;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace qv
