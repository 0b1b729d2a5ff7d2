/*
 * Keeps the pair history in one SQLite file of KLNode rows, through a Qt Sql connection with a
 * name unique to this instance. open() makes the files private, connects and checks the header and
 * schema. An empty file gets the schema and an older one its missing indexes. A file shown to be
 * unreadable is renamed aside and replaced by a fresh store, while a busy, newer or unavailable
 * one is closed with its failure kept. Reads step SQLite statements directly on the driver's
 * handle; saves use cached QSqlQuery statements inside one transaction, and a corruption code from
 * either sets the file aside.
 */
#include "platform/ObjectStore.h"

#include <QCoreApplication>

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

const char* const ObjectStore::kModelName = "KLNodeManagementModel";
const char* const ObjectStore::kEntityName = "KLNode";

namespace {
// Marks the file as this model's store ("KLNM").
constexpr qint64 kApplicationId = 0x4B4C4E4D;

// The columns checkSchema requires in KLNode's table_info; extra columns are allowed.
const char* const kColumns[] = {"id", "text1", "text2", "codeL1", "codeL2", "creationDate", "updateDate", "isFavorite"};

// The column order fixes the indexes readRecord reads: 0 is id, 3 and 4 the codes, 5 and 6 the
// dates, 7 isFavorite.
const char* const kSelect = "SELECT id, text1, text2, codeL1, codeL2, creationDate, updateDate, isFavorite FROM KLNode";
// A pair whose text2 is NULL or empty is neither listed nor counted as translated.
const char* const kTranslated = " WHERE text2 IS NOT NULL AND text2 <> ''";
// What a list shows of a pair and what orders it.
const char* const kListedSelect = "SELECT id, text1, text2, codeL1, updateDate FROM KLNode";
// The complement of kTranslated, used to take the untranslated rows off a count.
const char* const kUntranslated = "(text2 IS NULL OR text2 = '')";
// Seven placeholders, bound in this order by writeRows; the update adds the id as an eighth.
const char* const kInsertRow = "INSERT INTO KLNode (text1, text2, codeL1, codeL2, creationDate, updateDate, "
                               "isFavorite) VALUES (?, ?, ?, ?, ?, ?, ?)";
const char* const kUpdateRow = "UPDATE KLNode SET text1 = ?, text2 = ?, codeL1 = ?, codeL2 = ?, creationDate = ?, "
                               "updateDate = ?, isFavorite = ? WHERE id = ?";
const char* const kText2Index = "CREATE INDEX IF NOT EXISTS KLNode_text2 ON KLNode (text2)";
// Only the listed pairs, by date: their order is read from this index alone. Its condition is the listing's own.
const char* const kTranslatedIndex = "CREATE INDEX IF NOT EXISTS KLNode_translated ON KLNode (updateDate) "
                                     "WHERE text2 IS NOT NULL AND text2 <> ''";

// The id breaks ties among equal dates, and among NULL dates, which SQLite sorts lowest. The order
// is therefore total, and an (updateDate, id) key marks exactly one place in it.
QString orderBy(bool ascending)
{
    return ascending ? QStringLiteral(" ORDER BY updateDate ASC, id ASC")
                     : QStringLiteral(" ORDER BY updateDate DESC, id DESC");
}

// An absent text becomes a typed null QVariant, which is written as NULL; an empty text stays ''.
QVariant textValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

// Dates are stored as milliseconds since the epoch; an invalid date is stored as NULL.
QVariant dateValue(const QDateTime& date)
{
    return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { finalize(); }
    void finalize()
    {
        sqlite3_finalize(get);
        get = nullptr;
    }
    // Filled by sqlite3_prepare_v2. Finalising a null statement is harmless in SQLite, so the
    // destructor may run on one that was never prepared. Copying is deleted so each statement is
    // finalised once.
    sqlite3_stmt* get = nullptr;
};

std::optional<QString> textColumn(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return std::nullopt; // NULL (an empty text gives "", not a null pointer)
    // The byte count bounds the conversion, so it does not depend on the terminator.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// Reads back what dateValue wrote, as a UTC time; a NULL gives an invalid QDateTime.
QDateTime dateColumn(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC);
}

QString describe(const QSqlError& error)
{
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

// Runs the statements as one transaction; nothing is left half done.
bool runInTransaction(const QString& connection, std::initializer_list<QString> statements, QString* error)
{
    // false: the named connection is looked up, not opened again.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction()) {
        *error = describe(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = describe(query.lastError());
            // Rolling back undoes the statements that already ran, so the file is left as it was
            // before the call.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = describe(db.lastError());
        // Rolling back after a failed commit ends the transaction, so the connection can start
        // another.
        db.rollback();
        return false;
    }
    return true;
}

// The low byte of an extended result code is its primary code: 266 (SQLITE_IOERR_READ) & 0xff is
// 10 (SQLITE_IOERR). A native code that is not a number gives -1, which checkOfCode maps to
// Unavailable.
int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// The store and the files SQLite keeps beside it hold the user's text: readable and writable by their owner
// alone. A new store is created so; one that an older version left open to others is tightened, when it is the
// user's own (SQLite gives a new journal the store's own permissions).
void keepPrivate(const QString& path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The file is created empty with owner-only permissions before SQLite opens it, so SQLite
    // finds a private file rather than making one itself.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(ownerOnly);
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The empty suffix stands for the store itself.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QFileInfo info(path + QLatin1String(suffix));
        // A file owned by another user is left as it is. A file that grants nothing to group or
        // others is not touched.
        if (info.isFile() && info.ownerId() == ::geteuid() && (info.permissions() & others))
            QFile::setPermissions(info.filePath(), ownerOnly);
    }
}
}

QString ObjectStore::defaultPath()
{
    // Per-user application data folder; the name of the file stays the same across runs.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("CoreDataStack.sqlite"));
}

// The UUID in the connection name lets several stores coexist in Qt Sql's registry of named
// connections.
ObjectStore::ObjectStore(QString path)
    : m_path(std::move(path)),
      m_connection(QStringLiteral("ObjectStore-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The store outlives the application object (it belongs to a process-wide instance), but Qt Sql's
    // connections do not: close at quit, while the driver is still there.
    if (QCoreApplication* app = QCoreApplication::instance())
        m_quitConnection = QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { closeConnection(); });
}

ObjectStore::~ObjectStore()
{
    // The quit handler captures this, so it is disconnected before the store goes. Without an
    // application object no close is attempted.
    QObject::disconnect(m_quitConnection);
    if (QCoreApplication::instance())
        closeConnection();
}

bool ObjectStore::openConnection(QString* error)
{
    // The folder is created first, so that keepPrivate can create the file in it before SQLite
    // opens it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    keepPrivate(m_path);
    // Every caller closes first, either directly or through moveAside, so the connection name is
    // free here.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A short wait: the store is opened and saved on the main thread.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        *error = describe(db.lastError());
        return false;
    }
    return true;
}

void ObjectStore::closeConnection()
{
    // The cached statements belong to the connection, so they are released before it is removed.
    m_insertQuery.reset();
    m_updateQuery.reset();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

// A query that failed on the file itself: only a file shown not to be a database (or a damaged one) is
// unreadable; busy, permission and I/O trouble leave a healthy file for later.
ObjectStore::Check ObjectStore::checkOfFailure(const QSqlError& error) { return checkOfCode(sqliteCode(error)); }

ObjectStore::Check ObjectStore::checkOfCode(int sqliteResult)
{
    // Masking again lets callers pass an extended code straight from SQLite, as readRows and
    // setAsideIfDamaged do.
    switch (sqliteResult & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ObjectStore::Check::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ObjectStore::Check::Unusable;
    default:
        return ObjectStore::Check::Unavailable;
    }
}

ObjectStore::Check ObjectStore::checkSchema(QString* why) const
{
    // Reads the application id, the user version and the object count. A failure in any of them is
    // classified by its SQLite code.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    qint64 applicationId = 0;
    qint64 version = 0;
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next()) {
        *why = QStringLiteral("not a readable database: ") + describe(query.lastError());
        return checkOfFailure(query.lastError());
    }
    applicationId = query.value(0).toLongLong();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *why = QStringLiteral("not a readable database: ") + describe(query.lastError());
        return checkOfFailure(query.lastError());
    }
    version = query.value(0).toLongLong();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next()) {
        *why = QStringLiteral("not a readable database: ") + describe(query.lastError());
        return checkOfFailure(query.lastError());
    }
    const qint64 objects = query.value(0).toLongLong();
    // No id, version 0 and no objects: a brand-new database, to be given the schema rather than
    // set aside.
    if (applicationId == 0 && version == 0 && objects == 0)
        return Check::Empty;
    // Any other id on a file that holds something marks it as foreign; open() then moves it aside.
    if (applicationId != kApplicationId) {
        *why = QStringLiteral("a database of another program");
        return Check::Unusable;
    }
    // A newer schema is not moved aside: open() refuses it and leaves the file intact.
    if (version > kSchemaVersion) {
        *why = QStringLiteral("written by a newer version (schema %1, this version reads %2)")
                   .arg(version)
                   .arg(kSchemaVersion);
        return Check::Newer;
    }
    // Version 0, or a negative one, carrying this model's id.
    if (version < 1) {
        *why = QStringLiteral("unknown schema version %1").arg(version);
        return Check::Unusable;
    }
    QStringList columns;
    if (!query.exec(QStringLiteral("PRAGMA table_info(KLNode)"))) {
        *why = QStringLiteral("schema unreadable: ") + describe(query.lastError());
        return checkOfFailure(query.lastError());
    }
    // Column 1 of table_info is the name. A missing table gives no rows, so it is reported as
    // lacking the column id.
    while (query.next())
        columns << query.value(1).toString();
    for (const char* column : kColumns) {
        if (!columns.contains(QLatin1String(column))) {
            *why = QStringLiteral("the table KLNode lacks the column %1").arg(QLatin1String(column));
            return Check::Unusable;
        }
    }
    return Check::Usable;
}

bool ObjectStore::createSchema(QString* error)
{
    // The id and the version are written after the table and indexes, in the same call, so a
    // failure marks nothing.
    return runInTransaction(m_connection,
                            {QStringLiteral("CREATE TABLE KLNode (id INTEGER PRIMARY KEY, text1 TEXT, text2 TEXT, "
                                            "codeL1 TEXT, codeL2 TEXT, creationDate INTEGER, updateDate INTEGER, "
                                            "isFavorite INTEGER NOT NULL DEFAULT 0)"),
                             QStringLiteral("CREATE INDEX KLNode_updateDate ON KLNode (updateDate)"),
                             QLatin1String(kText2Index), QLatin1String(kTranslatedIndex),
                             QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId),
                             QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)},
                            error);
}

bool ObjectStore::upgradeSchema(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = describe(query.lastError());
        return false;
    }
    const qint64 version = query.value(0).toLongLong();
    // Releases the read statement before runInTransaction opens a transaction on the same
    // connection.
    query.finish();
    // checkSchema has already refused newer and unknown versions, so this means the current one.
    if (version >= kSchemaVersion)
        return true;
    // Version 1 lacked the text2 index, version 2 the index of the translated pairs; both are made if missing.
    return runInTransaction(m_connection,
                            {QLatin1String(kText2Index), QLatin1String(kTranslatedIndex),
                             QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)},
                            error);
}

bool ObjectStore::moveAside(const QString& why, QString* error)
{
    // The connection is closed before the file is renamed under it.
    closeConnection();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // For a store at CoreDataStack.sqlite the target is CoreDataStack.sqlite.unreadable-<stamp>.
    // If that name is taken, <stamp>-2, then -3, and so on.
    QString target = m_path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_path, target)) {
        *error = QStringLiteral("the store %1 cannot be read (%2) and could not be moved aside").arg(m_path, why);
        return false;
    }
    // The journal files belong to the old file; a fresh store must not pick them up.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    // Remembered, so the new file's path and the set-aside one can both be reported.
    m_movedAside = target;
    qCWarning(lcPlatform).noquote() << "history store" << m_path << "cannot be read (" + why + "); it was moved to"
                                    << target << "and a new store was started";
    return true;
}

bool ObjectStore::open(QString* error)
{
    // A null error pointer is replaced by a local string, so every path below can write through
    // it.
    QString dummy;
    error = error ? error : &dummy;
    closeConnection();
    // Until the open succeeds, the failure reads Unavailable.
    m_failure = Failure::Unavailable;
    // A file that cannot be opened at all (no permission, a folder in its place …) is not shown to be unreadable:
    // it stays where it is.
    if (!openConnection(error))
        return false;
    QString why;
    Check check = checkSchema(&why);
    if (check == Check::Unusable) {
        // After a move aside the path holds a fresh file, so it is connected and checked again;
        // Empty then leads to createSchema below.
        if (!moveAside(why, error) || !openConnection(error))
            return false;
        check = checkSchema(&why);
        if (check == Check::Unusable)
            check = Check::Unavailable; // a fresh file that still fails: something else is wrong
    }
    if (check == Check::Busy || check == Check::Newer || check == Check::Unavailable) {
        // Each of these closes the connection and leaves the file where it is; the kind of failure
        // is kept in m_failure.
        m_failure =
            check == Check::Busy ? Failure::Busy : (check == Check::Newer ? Failure::Newer : Failure::Unavailable);
        *error = why;
        closeConnection();
        return false;
    }
    // An empty file gets the full schema; a usable one goes through upgradeSchema, which returns
    // at once at the current version.
    if (check == Check::Empty ? !createSchema(error) : !upgradeSchema(error)) {
        closeConnection();
        return false;
    }
    m_failure = Failure::None;
    m_open = true;
    return true;
}

void ObjectStore::setAsideIfDamaged(int sqliteResult, const QString& why)
{
    // Only corruption or not-a-database codes act; busy, locked, I/O and other codes leave the
    // store as it is.
    if (checkOfCode(sqliteResult) != Check::Unusable)
        return;
    // The open checks only the header and the schema, so a damaged page shows first at a read or a save. The
    // file goes aside as an unreadable one does at the open, and a fresh store takes its place.
    QString error;
    if (!moveAside(QStringLiteral("damaged: ") + why, &error)) {
        qCWarning(lcPlatform).noquote() << error;
        return;
    }
    // Counts the stores set aside while open. It grows even if no fresh store can be started
    // after.
    ++m_setAsideWhileOpen;
    // The file at the path is new after moveAside, so the schema is created without checkSchema.
    if (!openConnection(&error) || !createSchema(&error)) {
        qCWarning(lcPlatform).noquote() << "no fresh history store could be started:" << error;
        closeConnection();
        m_failure = Failure::Unavailable;
        return;
    }
    m_open = true;
}

sqlite3* ObjectStore::handle() const
{
    // The driver's own connection: the rows are read straight from its statements, without Qt Sql's cache of
    // one QVariant per value, which costs more than the read itself on a long history.
    const QVariant value = QSqlDatabase::database(m_connection, false).driver()->handle();
    // The driver hands its handle in a QVariant whose type name is "sqlite3*". Any other answer
    // gives null, which readRows reports as having no connection.
    return value.isValid() && qstrcmp(value.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(value.constData())
               : nullptr;
}

template <typename Row>
bool ObjectStore::readRows(const QString& sql, const QVariantList& values, Row&& row, QString* error)
{
    if (!m_open) {
        *error = QStringLiteral("the store is not open");
        return false;
    }
    sqlite3* db = handle();
    if (!db) {
        *error = QStringLiteral("the store has no SQLite connection");
        return false;
    }
    Statement statement;
    const QByteArray text = sql.toUtf8();
    // A failed preparation skips binding and stepping; its code goes straight to the error path.
    int result = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement.get, nullptr);
    for (int i = 0; result == SQLITE_OK && i < values.size(); ++i) {
        const QVariant& value = values[i];
        // Parameters are numbered from 1. A QString binds as UTF-16 text that SQLite copies
        // (SQLITE_TRANSIENT); any other value binds through toLongLong as a 64-bit integer.
        if (value.typeId() == QMetaType::QString) {
            const QString bound = value.toString();
            result = sqlite3_bind_text16(statement.get, i + 1, bound.utf16(),
                                         static_cast<int>(bound.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_int64(statement.get, i + 1, value.toLongLong());
        }
    }
    // Starts from SQLITE_OK after binding. It steps until SQLite answers something other than a
    // row: SQLITE_DONE is success, and any other code is an error.
    while (result == SQLITE_OK || result == SQLITE_ROW) {
        result = sqlite3_step(statement.get);
        if (result == SQLITE_ROW)
            row(statement.get);
    }
    if (result == SQLITE_DONE)
        return true;
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    *error = why;
    // Finalised before setAsideIfDamaged, which may close the connection and rename the file.
    statement.finalize();
    setAsideIfDamaged(result, why);
    return false;
}

// A history holds a few codes over and over: each is made into a string once per read, and the rows share it.
std::optional<QString> ObjectStore::codeColumn(sqlite3_stmt* statement, int column, std::vector<Code>& seen)
{
    // At most 16 distinct codes are remembered per read; any further code is converted anew for
    // each row.
    constexpr size_t kCodesKept = 16;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return std::nullopt;
    const QByteArrayView bytes(text, sqlite3_column_bytes(statement, column));
    for (const Code& code : seen)
        if (code.bytes == bytes)
            return code.text;
    QString code = QString::fromUtf8(bytes);
    if (seen.size() < kCodesKept)
        seen.push_back({bytes.toByteArray(), code});
    return code;
}

void ObjectStore::readRecord(sqlite3_stmt* statement, NodeRecord& r, std::vector<Code>& codes)
{
    // Column indexes follow kSelect.
    r.id = sqlite3_column_int64(statement, 0);
    r.text1 = textColumn(statement, 1);
    r.text2 = textColumn(statement, 2);
    r.codeL1 = codeColumn(statement, 3, codes);
    r.codeL2 = codeColumn(statement, 4, codes);
    r.creationDate = dateColumn(statement, 5);
    r.updateDate = dateColumn(statement, 6);
    r.isFavorite = sqlite3_column_int64(statement, 7) != 0;
}

std::optional<std::vector<NodeRecord>> ObjectStore::fetch(const QString& sql, const QVariantList& values,
                                                          QString* error, int expected)
{
    std::vector<NodeRecord> records;
    // expected only sizes the reservation; the rows read decide the result.
    records.reserve(static_cast<size_t>(expected));
    std::vector<Code> codes;
    const bool read = readRows(
        sql, values, [&](sqlite3_stmt* statement) { readRecord(statement, records.emplace_back(), codes); }, error);
    if (!read)
        return std::nullopt;
    // Rows are added to m_rowsRead only when the whole read succeeds.
    m_rowsRead += records.size();
    return records;
}

void ObjectStore::readListed(sqlite3_stmt* statement, ListedPair& pair, std::vector<Code>& codes)
{
    pair.id = sqlite3_column_int64(statement, 0);
    pair.text1 = textColumn(statement, 1);
    pair.text2 = textColumn(statement, 2);
    pair.codeL1 = codeColumn(statement, 3, codes);
    // A NULL update date is read as the lowest qint64, the marker countTranslatedBefore takes for
    // an undated place.
    pair.updateMs = sqlite3_column_type(statement, 4) == SQLITE_NULL ? std::numeric_limits<qint64>::min()
                                                                     : sqlite3_column_int64(statement, 4);
}

bool ObjectStore::forEachTranslated(bool ascending, const std::function<void(const ListedPair&)>& visit, QString* error)
{
    // One ListedPair is reused for every row, so visit may see it only during its call and must
    // copy whatever it keeps.
    ListedPair pair;
    std::vector<Code> codes;
    return readRows(
        QLatin1String(kListedSelect) + QLatin1String(kTranslated) + orderBy(ascending), {},
        [&](sqlite3_stmt* statement) {
            readListed(statement, pair, codes);
            ++m_rowsRead;
            visit(pair);
        },
        error);
}

std::optional<std::vector<NodeRecord>> ObjectStore::fetchTranslated(bool ascending, QString* error, int limit)
{
    QString sql = QLatin1String(kSelect) + QLatin1String(kTranslated) + orderBy(ascending);
    // A limit of 0 or less reads every translated pair.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    return fetch(sql, {}, error);
}

// Every matching row is counted along an index (or by the table's own count) and the few without a translation,
// found through the text2 index, are taken off: the listed rows themselves are never read.
std::optional<qsizetype> ObjectStore::countTranslatedRows(const QString& where, const QVariantList& values,
                                                          QString* error, qsizetype limit)
{
    // Wrapping the row query in count(*) lets LIMIT cap the count: with most at 4096 the answer
    // stops at 4096.
    const auto count = [&](bool untranslatedOnly, qsizetype most) -> std::optional<qsizetype> {
        QStringList conditions;
        if (untranslatedOnly)
            conditions << QLatin1String(kUntranslated);
        if (!where.isEmpty())
            conditions << QLatin1Char('(') + where + QLatin1Char(')');
        QString rows = QStringLiteral("SELECT 1 FROM KLNode");
        if (!conditions.isEmpty())
            rows += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        if (most > 0)
            rows += QStringLiteral(" LIMIT %1").arg(most);
        qsizetype n = 0;
        if (!readRows(
                QStringLiteral("SELECT count(*) FROM (") + rows + QLatin1Char(')'), values,
                [&n](sqlite3_stmt* statement) { n = sqlite3_column_int64(statement, 0); }, error))
            return std::nullopt;
        return n;
    };
    const std::optional<qsizetype> all = count(false, limit);
    // A count that reaches the limit is returned as it is, untranslated rows included, so the
    // caller learns only that the limit was reached.
    if (!all || (limit > 0 && *all >= limit))
        return all;
    const std::optional<qsizetype> untranslated = count(true, 0);
    if (!untranslated)
        return std::nullopt;
    // Example: 120 rows match and 5 of them lack a translation, so 115 are counted.
    return *all - *untranslated;
}

std::optional<qsizetype> ObjectStore::countTranslated(QString* error) { return countTranslatedRows({}, {}, error); }

std::optional<qsizetype> ObjectStore::countUndatedTranslated(QString* error)
{
    return countTranslatedRows(QStringLiteral("updateDate IS NULL"), {}, error);
}

std::optional<qsizetype> ObjectStore::countTranslatedBefore(bool ascending, qint64 updateMs, qint64 id,
                                                            qsizetype listed, QString* error)
{
    // Places compare as (updateDate, id) with no date lowest; a listing in descending order has the higher ones
    // before.
    const bool undated = updateMs == std::numeric_limits<qint64>::min();
    // Each side is one or two ranges of the update-date index, each walked alone (an OR of them is slower).
    const auto side = [&](bool higher, qsizetype limit) -> std::optional<qsizetype> {
        std::vector<std::pair<QString, QVariantList>> parts;
        if (undated) {
            // With no date: rows also without a date but with a higher id lie above. Every dated
            // row lies above too, since no date sorts lowest.
            parts.push_back({higher ? QStringLiteral("updateDate IS NULL AND id > ?")
                                    : QStringLiteral("updateDate IS NULL AND id < ?"),
                             {id}});
            if (higher)
                parts.push_back({QStringLiteral("updateDate IS NOT NULL"), {}});
        } else {
            // With a date: the row-value comparison leaves NULL dates out, so on the lower side
            // they are added as a range of their own.
            parts.push_back(
                {higher ? QStringLiteral("(updateDate, id) > (?, ?)") : QStringLiteral("(updateDate, id) < (?, ?)"),
                 {updateMs, id}});
            if (!higher)
                parts.push_back({QStringLiteral("updateDate IS NULL"), {}});
        }
        qsizetype count = 0;
        for (const auto& [where, values] : parts) {
            const std::optional<qsizetype> part = countTranslatedRows(where, values, error, limit);
            if (!part)
                return std::nullopt;
            count += *part; // at the limit: more than the probe looks for
        }
        return count;
    };
    // The far side is counted only when the near one (tried first: new pairs are the newest) holds many rows.
    constexpr qsizetype kProbe = 4096;
    // In a descending listing the higher places come first, so the rows before the place are the
    // higher ones.
    const bool beforeIsHigher = !ascending;
    // Example: a descending listing of 10000 pairs, with 30 lower pairs after the place. 30 is
    // under the probe, at is 1 when the place is itself listed, and the answer is 10000 - 30 - 1 =
    // 9969.
    const std::optional<qsizetype> after = side(!beforeIsHigher, kProbe);
    if (!after)
        return std::nullopt;
    if (*after < kProbe) {
        // The listed row at exactly this place, if any, is neither before nor after it.
        qsizetype at = 0;
        const QString same = QStringLiteral("SELECT count(*) FROM KLNode") + QLatin1String(kTranslated)
                             + (undated ? QStringLiteral(" AND id = ? AND updateDate IS NULL")
                                        : QStringLiteral(" AND id = ? AND updateDate = ?"));
        if (!readRows(
                same, undated ? QVariantList{id} : QVariantList{id, updateMs},
                [&at](sqlite3_stmt* statement) { at = sqlite3_column_int64(statement, 0); }, error))
            return std::nullopt;
        // Kept at 0 or above, in case listed is smaller than the rows found after the place.
        return std::max<qsizetype>(0, listed - *after - at);
    }
    // Past the probe, the before side itself is counted without a cap.
    return side(beforeIsHigher, 0);
}

std::optional<std::vector<ListedPair>> ObjectStore::fetchListed(bool ascending, std::optional<OrderKey> after,
                                                                qsizetype offset, int limit, QString* error)
{
    QString sql = QLatin1String(kListedSelect) + QLatin1String(kTranslated);
    QVariantList values;
    // after resumes the listing past the last row shown; offset skips further rows and is added to
    // m_rowsSkipped.
    if (after) {
        // A row-value range on the index of the listed pairs (whose entries end with the row id): a walk, not a scan.
        sql += ascending ? QStringLiteral(" AND (updateDate, id) > (?, ?)")
                         : QStringLiteral(" AND (updateDate, id) < (?, ?)");
        // Rows with a NULL update date never meet this comparison, since SQLite evaluates a
        // comparison with NULL as unknown.
        values = {after->updateMs, after->id};
    }
    sql += orderBy(ascending) + QStringLiteral(" LIMIT %1").arg(limit);
    if (offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    std::vector<ListedPair> pairs;
    // A negative limit reserves nothing.
    pairs.reserve(static_cast<size_t>(std::max(limit, 0)));
    std::vector<Code> codes;
    if (!readRows(
            sql, values, [&](sqlite3_stmt* statement) { readListed(statement, pairs.emplace_back(), codes); }, error))
        return std::nullopt;
    m_rowsRead += pairs.size();
    m_rowsSkipped += static_cast<quint64>(std::max<qsizetype>(offset, 0));
    return pairs;
}

std::optional<std::vector<NodeRecord>> ObjectStore::fetchByIds(const std::vector<qint64>& ids, QString* error)
{
    // An empty list gives an empty result without a query.
    if (ids.empty())
        return std::vector<NodeRecord>{};
    QString sql = QLatin1String(kSelect) + QStringLiteral(" WHERE id IN (?");
    // One placeholder per id: three ids give IN (?,?,?).
    sql += QStringLiteral(",?").repeated(static_cast<qsizetype>(ids.size()) - 1) + QLatin1Char(')');
    QVariantList values;
    values.reserve(static_cast<qsizetype>(ids.size()));
    for (qint64 id : ids)
        values.append(id);
    return fetch(sql, values, error);
}

std::optional<std::vector<NodeRecord>> ObjectStore::fetchWithTexts(const QString& text1, const QString& text2,
                                                                   QString* error)
{
    // A pair without a translation is never matched: an empty text2 gives an empty result at once.
    if (text2.isEmpty())
        return std::vector<NodeRecord>{};
    return fetch(QLatin1String(kSelect) + QStringLiteral(" WHERE text2 = ? AND text1 = ?"), {text2, text1}, error);
}

std::optional<std::vector<NodeRecord>> ObjectStore::fetchAll(QString* error)
{
    // Every row, translated or not, in id order.
    return fetch(QLatin1String(kSelect) + QStringLiteral(" ORDER BY id"), {}, error);
}

std::optional<std::vector<qint64>> ObjectStore::save(const std::vector<NodeRecord>& inserted,
                                                     const std::vector<NodeRecord>& updated, QString* error)
{
    int failure = SQLITE_OK;
    // writeRows leaves failure at SQLITE_OK unless a statement or the commit failed. Only a
    // corruption code there sets the file aside.
    std::optional<std::vector<qint64>> ids = writeRows(inserted, updated, error, failure);
    if (!ids)
        setAsideIfDamaged(failure, *error);
    return ids;
}

std::optional<std::vector<qint64>> ObjectStore::writeRows(const std::vector<NodeRecord>& inserted,
                                                          const std::vector<NodeRecord>& updated, QString* error,
                                                          int& damage)
{
    // Inserts, then updates, in one transaction. The result holds the new ids in the order of
    // inserted.
    if (!m_open) {
        *error = QStringLiteral("the store is not open");
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        *error = describe(db.lastError());
        return std::nullopt;
    }
    auto fail = [&](const QSqlError& sqlError) {
        *error = describe(sqlError);
        db.rollback();
        // The SQLite code is handed back to save, which decides whether the file is damaged.
        damage = sqliteCode(sqlError);
        return std::nullopt;
    };
    auto bindValues = [](QSqlQuery& query, const NodeRecord& r) {
        query.bindValue(0, textValue(r.text1));
        query.bindValue(1, textValue(r.text2));
        query.bindValue(2, textValue(r.codeL1));
        query.bindValue(3, textValue(r.codeL2));
        query.bindValue(4, dateValue(r.creationDate));
        query.bindValue(5, dateValue(r.updateDate));
        query.bindValue(6, r.isFavorite ? 1 : 0);
    };
    // Prepared at the first write of the connection and kept: a save costs its rows, not the statements' compiling.
    QSqlError prepareError;
    // A statement is cached in m_insertQuery or m_updateQuery only once its preparation succeeds.
    // A failed one leaves the slot empty, to be prepared again at the next save.
    auto prepared = [&db, &prepareError](std::unique_ptr<QSqlQuery>& query, const char* sql) -> QSqlQuery* {
        if (!query) {
            auto fresh = std::make_unique<QSqlQuery>(db);
            if (!fresh->prepare(QLatin1String(sql))) {
                prepareError = fresh->lastError();
                return nullptr;
            }
            query = std::move(fresh);
        }
        return query.get();
    };
    std::vector<qint64> ids;
    if (!inserted.empty()) {
        QSqlQuery* insert = prepared(m_insertQuery, kInsertRow);
        if (!insert)
            return fail(prepareError);
        for (const NodeRecord& r : inserted) {
            bindValues(*insert, r);
            if (!insert->exec())
                return fail(insert->lastError());
            // id is an INTEGER PRIMARY KEY, so the row id SQLite reports for the insert is the new
            // pair's id.
            ids.push_back(insert->lastInsertId().toLongLong());
        }
    }
    if (!updated.empty()) {
        QSqlQuery* update = prepared(m_updateQuery, kUpdateRow);
        if (!update)
            return fail(prepareError);
        for (const NodeRecord& r : updated) {
            bindValues(*update, r);
            // The eighth placeholder is the WHERE id.
            update->bindValue(7, r.id);
            if (!update->exec())
                return fail(update->lastError());
        }
    }
    // A failed commit goes through fail too, which rolls back and reports the code.
    if (!db.commit())
        return fail(db.lastError());
    return ids;
}
