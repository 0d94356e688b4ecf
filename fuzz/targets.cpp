#include "targets.h"

#include "core/common/commatext.h"
#include "core/common/csvfile.h"
#include "core/common/datetimes.h"
#include "core/common/numbers.h"
#include "core/common/strings.h"
#include "core/config/inifile.h"
#include "core/config/language.h"
#include "core/datamanager/csvimport.h"
#include "core/datamanager/importformats.h"
#include "core/datamanager/sqlfiles.h"
#include "core/datastore/backup.h"
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/datastore/schema.h"
#include "core/datastore/ziparchive.h"
#include "core/enrollment/bulkwishes.h"
#include "core/reports/reportexpr.h"
#include "core/reports/reporttemplate.h"
#include "core/scheduling/celltemplate.h"
#include "core/session/sites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace qvfuzz {

namespace {

using namespace qv;

QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A private folder for the files the readers are given, removed when the process ends.
const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

// The input as a file, the way the readers meet it.
QString asFile(const QByteArray& bytes, const char* name) {
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    return path;
}

// Splits off the first byte as a choice among `count` ways to read the rest.
int choice(QByteArray& bytes, int count) {
    if (bytes.isEmpty()) return 0;
    const int c = static_cast<unsigned char>(bytes.front()) % count;
    bytes.remove(0, 1);
    return c;
}

// Delimited files: decoding, the delimiter guess, records, the import's column names, the date
// and time format guess and the conversion of every cell to every field type.
void csvFile(const uint8_t* data, size_t size) {
    QByteArray bytes = bytesOf(data, size);
    const int how = choice(bytes, 4);
    const TextFile file = ReadTextFile(asFile(bytes, "import.csv"), how != 3);
    if (!file.error.isEmpty()) return;
    QChar delimiter = ProposeDelimiter(file.text);
    if (how == 1) delimiter = u';';
    if (how == 2 || delimiter.isNull()) delimiter = u',';
    const QList<CsvRecord> records = SplitCsvRecords(file.text, delimiter);
    const ImportSource source = ImportSourceFromRecords(records, how != 0);

    const FormatGuess guess = DetectFormats(records);
    const QString order = guess.dateOrder.isEmpty() ? DateOrders().value(how) : guess.dateOrder;
    const QString time = guess.timeFormat.isEmpty() ? QStringLiteral("h:m:s ampm") : guess.timeFormat;
    const ImportFormats formats = ImportFormats::fromFormatTexts(
        BuildDateFormat(order, guess.dateDelimiter, how & 1, how & 2),
        BuildTimeFormat(time, QString(), guess.timeLeadingZeros), delimiter == u',' ? u'.' : u',');

    if (const TableDef* students = FindTableDef(QStringLiteral("Students"))) {
        int columns = int(source.names.size());
        for (const ImportRow& row : source.rows)
            columns = std::max(columns, int(row.cells.size()));
        (void)MapImportColumns(*students, source, columns);
    }
    int cells = 0;
    for (const ImportRow& row : source.rows) {
        for (const QString& cell : row.cells) {
            if (++cells > 200) return; // enough of one file; the rest repeats the same paths
            for (int t = int(FieldType::String); t <= int(FieldType::AutoInc); ++t) {
                FieldDef field;
                field.name = QStringLiteral("F");
                field.type = FieldType(t);
                field.size = 8;
                field.required = t % 2;
                QString why;
                (void)ConvertImportValue(field, cell, formats, &why);
            }
            (void)ParseImportDate(cell, formats);
            (void)ParseImportTime(cell, formats);
        }
    }
}

// The bulk scheduling list: one student and the wished class types per line.
void bulkList(const uint8_t* data, size_t size) {
    const BulkWishFile file = ReadBulkWishFile(asFile(bytesOf(data, size), "bulk.txt"));
    (void)file.usableLines();
    (void)DuplicatedStudents(file.lines);
}

// Settings files: every section and key read in every type, then one key written back into the
// file and the file read again.
void iniFile(const uint8_t* data, size_t size) {
    const QString path = asFile(bytesOf(data, size), "Quorvin.Ini");
    try {
        IniFile ini(path);
        const QStringList sections = ini.sections();
        for (const QString& section : sections) {
            (void)ini.sectionExists(section);
            for (const QString& key : ini.keys(section)) {
                (void)ini.valueExists(section, key);
                bool ok = false;
                (void)IniFile::toInteger(ini.readString(section, key), &ok);
                (void)ini.readInteger(section, key, -1);
                (void)ini.readBool(section, key, true);
            }
        }
        const QString section = sections.value(0, QStringLiteral("General"));
        ini.writeString(section, QStringLiteral("FuzzKey"), QStringLiteral("value"));
        ini.reload();
        if (ini.readString(section, QStringLiteral("FuzzKey")) != QStringLiteral("value")) std::abort();
        ini.deleteKey(section, QStringLiteral("FuzzKey"));
        ini.eraseSection(sections.value(1, QStringLiteral("Other")));
    } catch (const IniError&) {
    }
}

// The cell template: the first line is the template, the further lines are field values.
void cellTemplate(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const qsizetype eol = text.indexOf(u'\n');
    const QString cellTemplate = eol < 0 ? text : text.left(eol);
    const QStringList values = eol < 0 ? QStringList() : text.mid(eol + 1).split(u'\n');
    const QString expanded = ExpandCellTemplate(cellTemplate, [&](const QString& name) {
        return values.value(int(qHash(name) % std::max<size_t>(1, values.size())));
    });
    (void)CellTemplateLines(expanded);
    const CellTemplateClass cls{values.value(0), values.value(1), values.value(2), values.value(3),
                                values.value(4)};
    (void)CellTemplateLines(ExpandCellTemplate(cellTemplate, cls));
}

// An SQL file of the data manager: read, sorted into opening or executing, then run on a fresh
// database in memory the way the data manager runs it (a change is rolled back afterwards).
void sqlFile(const uint8_t* data, size_t size) {
    QString text, error;
    if (!ReadSqlFile(asFile(bytesOf(data, size), "query.sql"), &text, &error)) return;
    const bool mayOpen = RefuseToOpenSql(text).isEmpty();
    const bool mayExecute = RefuseToExecuteSql(text).isEmpty();
    if (!mayOpen && !mayExecute) return;
    // Statements that write files of their own naming stay out: they would litter the machine.
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("ATTACH")) || upper.contains(QLatin1String("VACUUM"))) return;

    static int connection = 0;
    TDatabase db(QStringLiteral("fuzzsql%1").arg(++connection));
    db.connectInMemory();
    CreateMissingTables(db);
    TQuery q(db);
    try {
        q.setSql(text);
        if (mayOpen) {
            q.open();
            for (bool ok = q.first(); ok; ok = q.next())
                for (int c = 0; c < 8; ++c)
                    (void)q.value(c);
        } else {
            TransactionGuard tx(db);
            (void)q.execSQL();
        }
    } catch (const EngineError&) {
    }
    q.close();
    db.disconnect();
}

// A backup archive given to restore: the zip reader with its entry names and extraction, then
// the whole check a restore makes before it touches the data folder.
void backupArchive(const uint8_t* data, size_t size) {
    const QString archive = asFile(bytesOf(data, size), "backup.zip");
    {
        ZipReader zip(archive);
        if (!zip.isOpen()) return;
        const QString target = scratch().filePath(QStringLiteral("entry"));
        int extracted = 0;
        for (const ZipReader::Entry& e : zip.entries()) {
            if (!IsSafeEntryName(e.name) || e.size > (1 << 20) || ++extracted > 4) continue;
            QString why;
            (void)zip.extract(e, target, &why);
        }
    }
    (void)CheckBackupArchive(archive);
}

// Dates, times and numbers as the common helpers read them from typed or imported text, and day
// counts taken from raw bytes.
void datesTimesNumbers(const uint8_t* data, size_t size) {
    QByteArray bytes = bytesOf(data, size);
    const int how = choice(bytes, 4);
    if (bytes.size() >= qsizetype(sizeof(double))) {
        double days = 0;
        std::memcpy(&days, bytes.constData(), sizeof days);
        (void)DaysToDate(days);
        (void)DaysToTime(days);
        (void)DaysToDateTime(days);
        (void)CompareTimes(days, -days);
    }
    const QString text = QString::fromUtf8(bytes);
    TimeSettings settings;
    if (how & 1) {
        settings.separator = u'.';
        settings.am = QStringLiteral("vorm.");
        settings.pm = QStringLiteral("nachm.");
        settings.decimal = u',';
    }
    if (how & 2) settings.am = settings.pm = QString();
    try {
        (void)ParseIsoDate(text);
    } catch (const ConversionError&) {
    }
    const QTime t = ParseTime(text, settings);
    if (t.isValid()) (void)TimeToDays(t);
    (void)IsValidTime(text, settings);
    (void)NormalizeTimeText(text, how & 1, settings);
    try {
        (void)ExtractNumber(text, settings.decimal);
    } catch (const ConversionError&) {
    }
    try {
        (void)ExtractInteger(text);
    } catch (const ConversionError&) {
    }
    try {
        (void)StrToFloatDot(text);
    } catch (const ConversionError&) {
    }
    (void)StrToFloatOrZero(text, settings.decimal);
    double value = 0;
    (void)TryStrToFloat(text, settings.decimal, value);
    (void)FloatToStrDot(value);
    (void)SplitCommaText(text);
    (void)SplitCommaFields(text);
    QStringList fields;
    ParseCsvLine(text, fields);
    const int count = CountFields(text, u',');
    (void)GetField(text, u',', how == 0 ? count - 1 : count);
    (void)DayName(how * 5 - 3, how + 1);
}

// A language file: the whole check, then every key its lines name looked up as a control path
// and as a message (also with blanks and a line break around it), the list values split, and the
// file applied through the translation component.
void languageFile(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const QString path = asFile(bytes, "Fuzz.lng");
    QStringList keys;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n').mid(0, 64))
        keys << line.section(u'=', 0, 0);
    try {
        const LanguageFile file = LanguageFile::load(path);
        (void)file.translationCount();
        (void)file.messageCount();
        for (const QString& key : std::as_const(keys)) {
            const QString value = file.translation(key);
            for (const QString& separator : {QStringLiteral(";"), QStringLiteral(", "), QString()})
                (void)SplitTranslatedItems(value, separator);
            (void)file.message(key);
            (void)file.message(QStringLiteral(" ") + key + QStringLiteral("\n"));
        }
    } catch (const LanguageError&) {
    }
    TLanguage language;
    language.LanguageFile = path;
    language.Properties = keys;
    language.setSeparator(keys.value(0).left(2));
    try {
        language.Translate([&](const QString& property, const QString& value) {
            (void)SplitTranslatedItems(value, language.Separator());
            (void)property;
        });
    } catch (const LanguageError&) {
    }
    for (const QString& key : std::as_const(keys))
        (void)language.LookupMessage(key);
}

// A report template: read, written and read again (what was read must come back the same), then
// every text, fill expression and group condition parsed and evaluated over two small datasets.
void reportTemplate(const uint8_t* data, size_t size) {
    ReportTemplate t;
    try {
        t = LoadReportTemplate(asFile(bytesOf(data, size), "Fuzz.fr3"));
    } catch (const ReportTemplateError&) {
        return;
    }
    const QByteArray saved = SerializeReportTemplate(t);
    try {
        if (SerializeReportTemplate(ParseReportTemplate(saved, QStringLiteral("saved"))) != saved) std::abort();
    } catch (const ReportTemplateError&) {
        std::abort(); // a template the program wrote itself must read back
    }
    (void)t.statement();
    (void)t.isSchedule();
    (void)ReportPageSizeMm(t.page);

    ReportDataset first;
    first.name = QString::fromLatin1(ReportDataset1);
    first.columns = {QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Day"),
                     QStringLiteral("Cell"), QStringLiteral("Any Name")};
    first.rows = {{QStringLiteral("Ann"), 12.5, QStringLiteral("2024-02-29"), QStringLiteral("1|Math 1"), QVariant()},
                  {QStringLiteral("Bob"), -3, 45351.75, QString(), true},
                  {QString(), QVariant(), QStringLiteral("12:30"), QStringLiteral("x"), 1e300}};
    ReportDataset second;
    second.name = QString::fromLatin1(ReportDataset2);
    second.columns = {QStringLiteral("School"), QStringLiteral("Amount")};
    second.rows = {{QStringLiteral("Quorvin School"), 7}};
    ReportContext context;
    context.master = &first;
    context.datasets.insert(first.name.toLower(), &first);
    context.datasets.insert(second.name.toLower(), &second);
    context.rangeFirst = 0;
    context.rangeLast = int(first.rows.size()) - 1;
    context.pagesText = QStringLiteral("2");
    context.now = QDateTime(QDate(2024, 3, 1), QTime(8, 5));

    int evaluated = 0;
    const auto evaluate = [&](auto&& run) {
        if (++evaluated > 256) return; // enough of one template; the rest repeats the same paths
        for (int row = 0; row < int(first.rows.size()); ++row) {
            context.row = row;
            context.line = row + 1;
            try {
                run();
            } catch (const ReportTemplateError&) {
                return;
            }
        }
    };
    for (const ReportBand& band : std::as_const(t.bands)) {
        if (!band.condition.isEmpty())
            evaluate([&] { (void)ReportValueText(ReportExpression(band.condition).evaluate(context)); });
        for (const ReportObject& o : band.objects) {
            evaluate([&] {
                const ReportText text(o.text);
                (void)text.isLiteral();
                (void)text.usesPageCount();
                (void)text.expand(context);
            });
            if (!o.fillExpression.isEmpty())
                evaluate([&] { (void)ReportExpression(o.fillExpression).evaluate(context).toLongLong(); });
        }
    }
}

// The site list of a multi-site installation: read, written back and read again (the sites must
// come back the same).
void siteList(const uint8_t* data, size_t size) {
    const QList<SiteEntry> sites = ReadSitesFile(asFile(bytesOf(data, size), "Sites.Dt"));
    const QString copy = scratch().filePath(QStringLiteral("Written.Dt"));
    QString error;
    if (!WriteSitesFile(copy, sites, &error)) std::abort();
    if (ReadSitesFile(copy) != sites) std::abort();
}

} // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets{
        {"csv", csvFile},
        {"bulklist", bulkList},
        {"ini", iniFile},
        {"celltemplate", cellTemplate},
        {"sqlfile", sqlFile},
        {"backup", backupArchive},
        {"datetimes", datesTimesNumbers},
        {"language", languageFile},
        {"reporttemplate", reportTemplate},
        {"sites", siteList},
    };
    return targets;
}

const Target* FindTarget(const char* name) {
    for (const Target& t : Targets())
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

} // namespace qvfuzz
