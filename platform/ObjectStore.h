#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlError;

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

// The history store of the model "KLNodeManagementModel": one SQLite file (CoreDataStack.sqlite) through Qt Sql,
// prepared statements only, the schema version in PRAGMA user_version, readable by its owner alone. A file shown
// not to be this model's store (not SQLite, damaged, another program's database) is moved aside, never deleted,
// and a fresh store takes its place. A healthy store that cannot be used now (held by another process, written
// by a newer version, not readable by this user) is left exactly as it is, and the open fails.
class ObjectStore {
public:
    // 1: the table and its update-date index; 2: an index on text2, so one pair is found without a scan.
    static constexpr int kSchemaVersion = 2;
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

    // Pairs with a translation (text2 neither NULL nor empty), by update date; equal dates by row order.
    // A limit of 0 or less reads them all.
    std::optional<std::vector<NodeRecord>> fetchTranslated(bool ascending, QString* error, int limit = 0) const;
    // The order of the same rows without their texts: the row id and the update date (ms, NULL as INT64_MIN).
    struct OrderKey {
        qint64 id;
        qint64 updateMs;
    };
    std::optional<std::vector<OrderKey>> fetchTranslatedOrder(bool ascending, QString* error) const;
    // Up to `limit` translated rows in their order, from the one with this update date (not NULL) and id on.
    std::optional<std::vector<NodeRecord>> fetchTranslatedFrom(bool ascending, qint64 updateMs, qint64 id, int limit,
                                                               QString* error) const;
    // The rows with these ids, in no particular order; ids without a row are left out.
    std::optional<std::vector<NodeRecord>> fetchByIds(const std::vector<qint64>& ids, QString* error) const;
    // Translated rows holding exactly these two texts (found through the text2 index).
    std::optional<std::vector<NodeRecord>> fetchWithTexts(const QString& text1, const QString& text2,
                                                          QString* error) const;
    // Every row, in row order.
    std::optional<std::vector<NodeRecord>> fetchAll(QString* error) const;
    // Writes new rows and changes to existing rows in one transaction. On success the new rows' ids are
    // returned in the order of `inserted`; on failure nothing is written.
    std::optional<std::vector<qint64>> save(const std::vector<NodeRecord>& inserted,
                                            const std::vector<NodeRecord>& updated, QString* error);

private:
    enum class Check { Usable, Empty, Unusable, Busy, Newer, Unavailable };
    Check checkSchema(QString* why) const;
    static Check checkOfFailure(const QSqlError& error);
    bool createSchema(QString* error);
    bool upgradeSchema(QString* error);
    bool openConnection(QString* error);
    void closeConnection();
    bool moveAside(const QString& why, QString* error);
    std::optional<std::vector<NodeRecord>> fetch(const QString& sql, const QVariantList& values, QString* error) const;

    QString m_path;
    QString m_connection;
    QMetaObject::Connection m_quitConnection;
    QString m_movedAside;
    bool m_open = false;
    Failure m_failure = Failure::None;
};
