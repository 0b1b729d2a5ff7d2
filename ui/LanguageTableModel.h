#pragma once
#include <QAbstractListModel>
#include <QPointer>
#include <vector>

class KLLanguageTableViewController;

// The picker's sections as one list for a list view: a header row before each titled section, then its rows.
// Everything a row shows comes from the picker at each read.
class LanguageTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        IsMarkedRole,
        HasVoiceMarkRole,
        SectionRole,
        RowInSectionRole,
        LanguageCodeRole,
    };

    explicit LanguageTableModel(KLLanguageTableViewController* picker);

    // Rebuilds the rows from the picker's sections.
    void reload();
    // The list row of a section's row, or -1.
    int listRow(int section, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        int section;
        int row; // -1 for the section's header
    };
    KLLanguageTableViewController* m_picker;
    std::vector<Entry> m_entries;
};
