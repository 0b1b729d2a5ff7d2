#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// One stored translation pair: a row of the entity "KLNode". An absent text or code is NULL in the file;
// the empty string stays the empty string.
struct NodeRecord {
    qint64 id = 0; // 0 until the row exists in the file
    std::optional<QString> text1;
    std::optional<QString> text2;
    std::optional<QString> codeL1;
    std::optional<QString> codeL2;
    QDateTime creationDate; // invalid = NULL
    QDateTime updateDate;
    bool isFavorite = false;
};

// What a list shows of a stored pair, with its place in the order: the texts and the first language's code, and
// the update date (ms since the epoch; NULL as INT64_MIN) and row id that order it.
struct ListedPair {
    qint64 id = 0;
    qint64 updateMs = 0;
    std::optional<QString> text1;
    std::optional<QString> text2;
    std::optional<QString> codeL1;
};

// The history store of the model "KLNodeManagementModel": one SQLite file (CoreDataStack.sqlite) through Qt Sql,
// prepared statements only, the schema version in PRAGMA user_version, readable by its owner alone. A file shown
// not to be this model's store (not SQLite, damaged, another program's database) is moved aside, never deleted,
// and a fresh store takes its place. A healthy store that cannot be used now (held by another process, written
// by a newer version, not readable by this user) is left exactly as it is, and the open fails. The open reads the
// header and the schema only, so its cost does not grow with the history; a page found damaged later, by a read or a
// save, makes that call fail and sets the file aside then, with a fresh store in its place.
class ObjectStore {
public:
    // 1: the table and its update-date index; 2: an index on text2, so one pair is found without a scan;
    // 3: an index of the translated pairs alone, along which their rows are walked in order.
    static constexpr int kSchemaVersion = 3;
    static const char* const kModelName;  // "KLNodeManagementModel"
    static const char* const kEntityName; // "KLNode"

    // <AppDataLocation>/CoreDataStack.sqlite
    static QString defaultPath();

    explicit ObjectStore(QString path);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    enum class Failure {
        None,
        Busy,        // another process holds the file longer than the short wait allows
        Newer,       // written by a newer version of the app
        Unavailable, // cannot be opened, created or moved aside (permissions, a folder in the way …)
    };
    // How long an open or a save waits for another process to let go of the file.
    static constexpr int kBusyTimeoutMs = 500;

    // Opens or creates the store. False with a description when no usable store could be had.
    bool open(QString* error);
    // Why the last open failed.
    Failure failure() const { return m_failure; }
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    // Where an unreadable earlier file was moved, empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // How often a file found damaged after the open was set aside: rows read before belong to the old file.
    int setAsideWhileOpen() const { return m_setAsideWhileOpen; }

    // Pairs with a translation (text2 neither NULL nor empty) are listed by update date, equal dates by row id
    // (ascending: no date first; descending: no date last).
    // A limit of 0 or less reads them all.
    std::optional<std::vector<NodeRecord>> fetchTranslated(bool ascending, QString* error, int limit = 0);
    // The same rows as a list shows them, in one walk, each handed to `visit` as it is read. False when the walk
    // could not finish.
    bool forEachTranslated(bool ascending, const std::function<void(const ListedPair&)>& visit, QString* error);
    // How many pairs are listed, and how many of them have no update date. Neither reads the rows.
    std::optional<qsizetype> countTranslated(QString* error);
    std::optional<qsizetype> countUndatedTranslated(QString* error);
    // How many listed pairs come before the place of (updateMs, id) in the order; `listed`: countTranslated().
    // Counted along the update-date index from the nearer end, without reading the rows.
    std::optional<qsizetype> countTranslatedBefore(bool ascending, qint64 updateMs, qint64 id, qsizetype listed,
                                                   QString* error);
    // Up to `limit` listed pairs in the order, skipping the first `offset` of them; with `after`, of those that
    // come after that dated place (rows without a date are then left out).
    struct OrderKey {
        qint64 id;
        qint64 updateMs;
    };
    std::optional<std::vector<ListedPair>> fetchListed(bool ascending, std::optional<OrderKey> after, qsizetype offset,
                                                       int limit, QString* error);
    // The rows with these ids, in no particular order; ids without a row are left out.
    std::optional<std::vector<NodeRecord>> fetchByIds(const std::vector<qint64>& ids, QString* error);
    // Translated rows holding exactly these two texts (found through the text2 index).
    std::optional<std::vector<NodeRecord>> fetchWithTexts(const QString& text1, const QString& text2, QString* error);
    // Every row, in row order.
    std::optional<std::vector<NodeRecord>> fetchAll(QString* error);
    // How many rows were read with their values since the store was made (the order alone does not count).
    quint64 rowsRead() const { return m_rowsRead; }
    // How many listed rows were stepped over by position (an offset walks the index entry by entry).
    quint64 rowsSkipped() const { return m_rowsSkipped; }
    // Writes new rows and changes to existing rows in one transaction. On success the new rows' ids are
    // returned in the order of `inserted`; on failure nothing is written.
    std::optional<std::vector<qint64>> save(const std::vector<NodeRecord>& inserted,
                                            const std::vector<NodeRecord>& updated, QString* error);

private:
    enum class Check { Usable, Empty, Unusable, Busy, Newer, Unavailable };
    Check checkSchema(QString* why) const;
    static Check checkOfFailure(const QSqlError& error);
    static Check checkOfCode(int sqliteResult);
    bool createSchema(QString* error);
    bool upgradeSchema(QString* error);
    bool openConnection(QString* error);
    void closeConnection();
    bool moveAside(const QString& why, QString* error);
    void setAsideIfDamaged(int sqliteResult, const QString& why);
    sqlite3* handle() const;
    // Runs a prepared statement with `values` bound in order, handing each row to `row`.
    template <typename Row>
    bool readRows(const QString& sql, const QVariantList& values, Row&& row, QString* error);
    // `expected`: how many rows to make room for at once.
    std::optional<std::vector<NodeRecord>> fetch(const QString& sql, const QVariantList& values, QString* error,
                                                 int expected = 0);
    // A language code read, as stored and as a string.
    struct Code {
        QByteArray bytes;
        QString text;
    };
    // A language code of the row; `seen`: the codes of the read so far, whose strings it shares.
    static std::optional<QString> codeColumn(sqlite3_stmt* statement, int column, std::vector<Code>& seen);
    // `codes`: as for codeColumn.
    static void readRecord(sqlite3_stmt* statement, NodeRecord& record, std::vector<Code>& codes);
    // A row of kListedSelect.
    static void readListed(sqlite3_stmt* statement, ListedPair& pair, std::vector<Code>& codes);
    // Translated rows matching `where`. With a limit, a count of all matching rows that reaches it is answered as it
    // stands, before the untranslated ones are taken off.
    std::optional<qsizetype> countTranslatedRows(const QString& where, const QVariantList& values, QString* error,
                                                 qsizetype limit = 0);
    std::optional<std::vector<qint64>> writeRows(const std::vector<NodeRecord>& inserted,
                                                 const std::vector<NodeRecord>& updated, QString* error, int& damage);

    QString m_path;
    QString m_connection;
    // The write statements, prepared once per connection.
    std::unique_ptr<QSqlQuery> m_insertQuery;
    std::unique_ptr<QSqlQuery> m_updateQuery;
    QMetaObject::Connection m_quitConnection;
    QString m_movedAside;
    int m_setAsideWhileOpen = 0;
    quint64 m_rowsRead = 0;
    quint64 m_rowsSkipped = 0;
    bool m_open = false;
    Failure m_failure = Failure::None;
};
